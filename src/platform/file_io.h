#pragma once

// Whole-file reads and writes. Paths inside the program are GBK texts with "/" as
// separator; they become UTF-8 file names here.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// All bytes of the file, or nothing when it cannot be read.
std::optional<std::string> read_file(std::string_view gbk_path);

// Creates or truncates the file and writes all bytes; false on any failure.
bool write_file(std::string_view gbk_path, std::string_view bytes);

// Writes all bytes to a file that must not exist yet; false when it exists or on any
// failure, so a file made by someone else between a check and the write is never replaced.
bool write_new_file(std::string_view gbk_path, std::string_view bytes);

bool file_exists(std::string_view gbk_path);

// A GBK path as the UTF-8 file name the system uses, and back.
std::string to_native_path(std::string_view gbk_path);
std::string from_native_path(std::string_view native_path);

} // namespace platform
