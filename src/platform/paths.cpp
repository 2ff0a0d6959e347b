#include "platform/paths.h"

namespace platform {

std::string join_path(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    // "/" is never the trail byte of a GBK character, so a final "/" is a separator.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string program_file(std::string_view program_dir, std::string_view name) {
    return join_path(program_dir, name);
}

} // namespace platform
