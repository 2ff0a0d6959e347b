/*
 * The Linux side of the program-folder choice: the executable's folder is read from
 * /proc/self/exe, and writability is tested by access rights.
 */
#include "platform/program_folder.h"
#include "platform/program_folder_native.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace platform {

std::string native_executable_dir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

bool directory_writable(const std::string& native_dir) {
    std::error_code error;
    // Needs both write and search rights; access checks them for the real user ids.
    return std::filesystem::is_directory(native_dir, error) && ::access(native_dir.c_str(), W_OK | X_OK) == 0;
}

std::string user_data_folder_hint() {
    return "~/.local/share/siteharvest";
}

} // namespace platform
