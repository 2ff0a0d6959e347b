/*
 * Synced writes: append_synced writes at the end of the file and cuts it back to its earlier size
 * on failure, while replace_synced writes a sibling .tmp file and renames it over the target.
 */
#include "platform/synced_file.h"

#include <string>

#include "platform/file_io.h"
#include "platform/native_file.h"

namespace platform {

bool append_synced(std::string_view gbk_path, std::string_view bytes) {
    const int fd = native_file::open_for_write(to_native_path(gbk_path), native_file::Open::append);
    if (fd < 0)
        return false;
    const std::int64_t before = native_file::size(fd);
    const bool ok = before >= 0 && native_file::write_all(fd, bytes) && native_file::sync(fd);
    // Cut back only when the old size is known; a failed cut is ignored.
    if (!ok && before >= 0)
        (void)native_file::truncate(fd, before);
    return native_file::close(fd) && ok;
}

bool replace_synced(std::string_view gbk_path, std::string_view bytes) {
    const std::string native = to_native_path(gbk_path);
    const std::string temporary = native + ".tmp";
    const int fd = native_file::open_for_write(temporary, native_file::Open::truncate);
    if (fd < 0)
        return false;
    bool ok = native_file::write_all(fd, bytes) && native_file::sync(fd);
    // The close runs even after a failed write, so the handle is never left open.
    ok = native_file::close(fd) && ok;
    ok = ok && native_file::replace(temporary, native);
    if (!ok)
        native_file::remove(temporary);
    return ok;
}

} // namespace platform
