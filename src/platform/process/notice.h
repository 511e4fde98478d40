#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// One line on standard error, behind the product's name: what the user
// should know and the dialog cannot say. Nothing else is ever logged.
void tellUser(std::string_view line);

// From the loading of a toolkit on: whatever libraries print to stdio's
// standard error goes nowhere. The toolkits' libraries write there
// themselves (fontconfig does, past every message hook); the program's own
// lines, like a sanitizer's reports, go to descriptor 2 directly. A trace
// the user asked the Wayland library for (WAYLAND_DEBUG) still reaches it.
void dropLibraryStandardError();

// The text with each "{}" replaced by the next value, in order.
std::string fillIn(std::string_view text, std::initializer_list<std::string_view> values);
