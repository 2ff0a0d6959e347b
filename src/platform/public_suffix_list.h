#pragma once

// Where the public suffix list is kept (public_suffix_list_posix.cpp, _win.cpp): the
// Debian package publicsuffix's files, or the copy beside the Windows program.

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Native (UTF-8) paths, the preferred first.
std::vector<std::string> public_suffix_list_files();

// Opens a file for reading in binary mode by its native name (wide on Windows, where a
// narrow name would be read in the ANSI code page); null when it cannot.
std::FILE* open_for_reading(const std::string& native_path);

} // namespace platform
