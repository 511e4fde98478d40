#pragma once

// GTK, GLib and libadwaita talk on standard error (a window "mapped without
// a transient parent" on every run, a missing accessibility bus, a theme
// they cannot parse); what the user should know the program says itself.
// GDK's message is also where it says, before it ends the process, that its
// display connection broke, so the display-loss watch is asked there.
void silenceGLib();
