#pragma once

// Makes the run end normally whatever its standard streams are: each closed
// one is opened on /dev/null (so no later descriptor, a display connection or
// a socket, can take its number and receive the dialog's text), and a closed
// pipe or a hung-up terminal turns writes and reads into errors instead of
// signals that would end the process.
void prepareProcess();
