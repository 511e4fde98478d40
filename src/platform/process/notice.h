#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// One line on standard error, behind the product's name: what the user
// should know and the dialog cannot say. Nothing else is ever logged.
void tellUser(std::string_view line);

// The text with each "{}" replaced by the next value, in order.
std::string fillIn(std::string_view text, std::initializer_list<std::string_view> values);
