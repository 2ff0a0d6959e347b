/*
 * The Windows side of the program-folder choice: the executable's folder comes from the module
 * file name as a UTF-8 path with forward slashes, and writability is tested by creating and
 * removing a probe file.
 */
#include "platform/program_folder.h"
#include "platform/program_folder_native.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/native_file.h"

namespace platform {

std::string native_executable_dir() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return ".";
        // A length equal to the buffer size means the name was cut, so the buffer doubles and the
        // call repeats; for example, 260 units filled leads to a retry with 520.
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    const std::u8string folder = std::filesystem::path(name).parent_path().generic_u8string();
    return {folder.begin(), folder.end()};
}

bool directory_writable(const std::string& native_dir) {
    // Windows rights are ACLs that no mode bit shows: the one sure test is to make a file.
    std::error_code error;
    if (!std::filesystem::is_directory(native_file::fs_path(native_dir), error))
        return false;
    std::string probe;
    const int fd = native_file::create_unique(native_dir + "/", ".siteharvest-write-test.", probe);
    if (fd < 0)
        return false;
    native_file::close(fd);
    native_file::remove(probe);
    return true;
}

std::string user_data_folder_hint() {
    return "%APPDATA%\\siteharvest";
}

} // namespace platform
