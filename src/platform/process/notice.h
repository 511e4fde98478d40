#pragma once

#include <string_view>

// One line on standard error, behind the product's name: what the user
// should know and the dialog cannot say. Nothing else is ever logged.
void tellUser(std::string_view line);
