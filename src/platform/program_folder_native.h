#pragma once

// The system's side of the program-folder choice (program_folder_posix.cpp,
// program_folder_win.cpp).

#include <string>

namespace platform {

// The running executable's folder as a native (UTF-8) path; "." when unknown.
std::string native_executable_dir();

} // namespace platform
