#pragma once

// A folder this process may not create files in, made with the system's own means, one
// implementation per system (read_only_folder_posix.cpp, read_only_folder_win.cpp): the
// folder's mode on Debian, and as root a child process that has become "nobody"; on
// Windows an access list that lets nobody add files.

#include <filesystem>
#include <functional>
#include <optional>

namespace test_support {

// Runs `check` where the process may not create files in `read_only` but may in
// `writable`, two folders below `root`, and gives back its answer; the folders' rights
// are put back afterwards. Nothing when the system does not enforce such a folder
// (Wine takes an access list but never checks it).
std::optional<bool> check_with_read_only_folder(const std::filesystem::path& root,
                                                const std::filesystem::path& read_only,
                                                const std::filesystem::path& writable,
                                                const std::function<bool()>& check);

} // namespace test_support
