#include "platform/synced_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace platform {

namespace {

void sync_folder_of(const std::string& native_path) {
    const std::size_t slash = native_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native_path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // makes the rename itself durable; the content already is
    ::close(fd);
}

} // namespace

bool append_synced(std::string_view gbk_path, std::string_view bytes) {
    const std::string native = to_native_path(gbk_path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat before {};
    bool ok = ::fstat(fd, &before) == 0;
    ok = ok && write_all(fd, bytes) && ::fdatasync(fd) == 0;
    if (!ok && before.st_size >= 0)
        (void)::ftruncate(fd, before.st_size);
    return ::close(fd) == 0 && ok;
}

bool replace_synced(std::string_view gbk_path, std::string_view bytes) {
    const std::string native = to_native_path(gbk_path);
    const std::string temporary = native + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, bytes) && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), native.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder_of(native);
    return true;
}

} // namespace platform
