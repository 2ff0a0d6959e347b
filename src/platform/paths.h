#pragma once

// Paths inside the program are GBK texts with "/" between their parts (file_io.h turns
// them into the system's file names). One way of joining them, and the one way of naming
// a file of the program folder.

#include <string>
#include <string_view>

namespace platform {

// `name` inside `folder`, with one "/" between them; an empty folder gives `name` alone.
std::string join_path(std::string_view folder, std::string_view name);

// The file `name` of the program folder (ProgramFolder::path).
std::string program_file(std::string_view program_dir, std::string_view name);

} // namespace platform
