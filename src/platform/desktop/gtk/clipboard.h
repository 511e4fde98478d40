#pragma once

#include <string_view>

// Where no helper could take the text: puts it on the toolkit's clipboard
// and serves it until a reader (mutter copies text from every new owner,
// to keep it past the owner's exit) has had all of it, a few seconds at
// most. True when one has. On Wayland mutter takes a selection only from
// the client with the keyboard focus, which the closed dialog no longer
// has: there the compositor refuses it at once. On X11 it reads and keeps
// it as any clipboard manager does.
bool keepOnGtkClipboard(std::string_view text);
