/*
 * On Windows the list is one file beside the executable, and files are opened through their wide
 * names.
 */
#include "platform/public_suffix_list.h"

#include <filesystem>

#include "platform/native_file.h"
#include "platform/program_folder_native.h"

namespace platform {

std::vector<std::string> public_suffix_list_files() {
    return {native_executable_dir() + "/public_suffix_list.dat"};
}

std::FILE* open_for_reading(const std::string& native_path) {
    return ::_wfopen(native_file::fs_path(native_path).c_str(), L"rb");
}

} // namespace platform
