#pragma once

// Descriptor-level file calls, one implementation per system (native_file_posix.cpp,
// native_file_win.cpp). Paths are the UTF-8 names of file_io.h's to_native_path; a
// descriptor is the C runtime's, on Windows over a handle opened with a wide-character
// name. Failures leave errno telling why.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::native_file {

enum class Open {
    create_new, // fails when the file exists
    append,     // created when missing
    truncate,   // created when missing
};

// A descriptor for writing, or -1.
int open_for_write(const std::string& path, Open how);
// Creates a new file "<folder><prefix><random>" and returns its descriptor, or -1;
// `created` gets the file's name.
int create_unique(const std::string& folder, const std::string& prefix, std::string& created);

bool write_all(int fd, std::string_view bytes);
// The file's data is on the disk when this returns.
bool sync(int fd);
// Asks the system to start writing `length` bytes from `offset` to the disk, without
// waiting, so that a later sync finds little left. Only a hint: a system without such a
// call writes them back in its own time.
void start_writeback(int fd, std::int64_t offset, std::int64_t length);
std::int64_t size(int fd); // -1 on failure
bool truncate(int fd, std::int64_t size);
bool close(int fd);

bool remove(const std::string& path);
// Renames `from` over `to` in one step: `to` is either the old or the new file, and the
// rename itself is on the disk when this returns.
bool replace(const std::string& from, const std::string& to);

// A UTF-8 name as the standard library's path (which on Windows would otherwise read a
// narrow name in the ANSI code page).
inline std::filesystem::path fs_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace platform::native_file
