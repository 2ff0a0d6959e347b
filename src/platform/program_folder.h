#pragma once

// The folder for the tool's own files (the exclusion file, the saved results): beside
// the executable for a portable copy or a build folder; otherwise, for an installed copy
// or a folder the user cannot write, the user's data folder for the tool.

#include <functional>
#include <string>

namespace platform {

struct ProgramFolder {
    std::string path;            // GBK path without a trailing "/"
    bool is_data_folder = false; // the executable's folder was not used
    bool usable = true;          // false: the data folder is missing and could not be created
};

// Whether the process may create files in the directory (a native path).
bool directory_writable(const std::string& native_dir);

// The choice on native paths: `executable_dir` when `writable` says so and it is not an
// installed copy's bin folder (one with share/applications/<app_id>.desktop beside it);
// otherwise `data_dir`, created when missing. The check is handed in so that a test can
// say "read-only" even where the process could write anyway (as root).
ProgramFolder choose_program_folder(const std::string& executable_dir, const std::string& data_dir,
                                    const std::string& app_id,
                                    const std::function<bool(const std::string&)>& writable = directory_writable);

// The choice for this process: the running executable's folder and the application's
// data location (QStandardPaths::AppDataLocation; the application name must be set).
ProgramFolder program_folder(const std::string& app_id);

// How a user finds that data folder, for the usage text (UTF-8).
std::string user_data_folder_hint();

} // namespace platform
