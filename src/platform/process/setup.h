#pragma once

// Makes the run end normally whatever its standard streams are: each closed
// one is opened on /dev/null (so no later descriptor, a display connection or
// a socket, can take its number and receive the dialog's text), and the
// signals are met as prepareSignals says.
void prepareProcess();
