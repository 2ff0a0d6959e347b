/*
 * Picks the folder for the program's own files: the executable's folder when it is writable and
 * not an installed copy, otherwise the data location, created when missing. program_folder passes
 * the running executable's folder and Qt's data location to choose_program_folder, and each
 * returned path goes through from_native_path.
 */
#include "platform/program_folder.h"

#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "platform/native_file.h"
#include "platform/paths.h"
#include "platform/program_folder_native.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

bool is_installed_copy(const std::string& executable_dir, const std::string& app_id) {
    std::error_code error;
    const fs::path entry =
        native_file::fs_path(join_path(executable_dir, "../share/applications/" + app_id + ".desktop"));
    // An empty app_id never marks an installed copy, and a failed check counts as no file.
    return !app_id.empty() && fs::is_regular_file(entry, error);
}

} // namespace

ProgramFolder choose_program_folder(const std::string& executable_dir, const std::string& data_dir,
                                    const std::string& app_id,
                                    const std::function<bool(const std::string&)>& writable) {
    if (writable(executable_dir) && !is_installed_copy(executable_dir, app_id))
        return {from_native_path(executable_dir), false, true};
    // With no data location, the executable's folder is named but marked unusable.
    if (data_dir.empty())
        return {from_native_path(executable_dir), true, false};
    std::error_code error;
    const fs::path data = native_file::fs_path(data_dir);
    fs::create_directories(data, error);
    // Unusable when creation failed, the path is not a directory, or it cannot be written.
    const bool usable = !error && fs::is_directory(data, error) && writable(data_dir);
    return {from_native_path(data_dir), true, usable};
}

ProgramFolder program_folder(const std::string& app_id) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return choose_program_folder(native_executable_dir(), data.toStdString(), app_id);
}

} // namespace platform
