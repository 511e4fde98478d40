#pragma once

#include <filesystem>
#include <string>

// What the tests read of a running or finished program from outside it, as
// anyone on the machine could: files, its libraries, pictures of its window.

std::string readFile(const std::filesystem::path& path);

// The shared libraries a running copy of the program has loaded.
std::string loadedLibraries(const std::string& executable);

// How many pixels of the picture are, give or take, of that colour.
long pixelsOf(const std::filesystem::path& picture, const char* colour);
