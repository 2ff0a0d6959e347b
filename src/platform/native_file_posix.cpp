/*
 * POSIX versions of the descriptor calls: each wraps one system call and reports success as a
 * bool, leaving errno from that call. Descriptors are opened close-on-exec, and replace follows
 * the rename with an fsync of the target's folder so the new name survives a crash.
 */
#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform::native_file {

namespace {

// The folder is everything up to and including the last slash ("a/b.txt" gives "a/"), or "." when
// there is none; a folder that cannot be opened is skipped silently.
void sync_folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // makes the rename itself durable; the content already is
    ::close(fd);
}

} // namespace

int open_for_write(const std::string& path, Open how) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    switch (how) {
    case Open::create_new:
        flags |= O_EXCL;
        break;
    case Open::append:
        flags |= O_APPEND;
        break;
    case Open::truncate:
        flags |= O_TRUNC;
        break;
    }
    return ::open(path.c_str(), flags, 0644);
}

int create_unique(const std::string& folder, const std::string& prefix, std::string& created) {
    // mkstemp overwrites the six trailing X's in place, so it needs a writable, NUL-terminated
    // copy.
    std::string pattern = folder + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    created.assign(buffer.data());
    return fd;
}

bool write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried; a partial write moves on by the bytes
        // written.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sync(int fd) {
    // fdatasync flushes the data and the metadata needed to read it back, not timestamps.
    return ::fdatasync(fd) == 0;
}

void start_writeback(int fd, std::int64_t offset, std::int64_t length) {
#ifdef __linux__
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)length;
#endif
}

std::int64_t size(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
}

bool truncate(int fd, std::int64_t length) {
    return ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool close(int fd) {
    return ::close(fd) == 0;
}

bool remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool replace(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    sync_folder_of(to);
    return true;
}

} // namespace platform::native_file
