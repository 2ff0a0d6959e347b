/*
 * Windows versions of the descriptor calls: files are opened with the C runtime's _wopen over a
 * wide-character name, binary and not inherited. Failures of the Win32 calls used for flushing and
 * renaming are turned into errno values. create_unique draws random six-character names and
 * retries only while the name already exists.
 */
#include "platform/native_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "platform/wide_name_win.h"

namespace platform::native_file {

namespace {

// errno from the last Windows error, for the callers that report strerror.
void set_errno_from_last_error() {
    // Only the common errors get an errno of their own; any other becomes EIO.
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    default:
        errno = EIO;
    }
}

int open_wide_name(const std::string& path, int flags) {
    // The permission bits apply only when the file is created; binary mode keeps the runtime from
    // turning LF into CR LF.
    return ::_wopen(wide_name(path).c_str(), flags | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

} // namespace

int open_for_write(const std::string& path, Open how) {
    switch (how) {
    case Open::create_new:
        return open_wide_name(path, _O_CREAT | _O_EXCL);
    case Open::append:
        return open_wide_name(path, _O_CREAT | _O_APPEND);
    case Open::truncate:
        return open_wide_name(path, _O_CREAT | _O_TRUNC);
    }
    // Reached only for a value outside the enumeration.
    return -1;
}

int create_unique(const std::string& folder, const std::string& prefix, std::string& created) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the terminating NUL, so the last index is sizeof - 2: 62 characters, indexes 0
    // to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[pick(random)];
        const int fd = open_wide_name(name, _O_CREAT | _O_EXCL);
        if (fd >= 0) {
            created = std::move(name);
            return fd;
        }
        // Any failure but a name clash ends the search with errno set by _wopen; 100 clashes in a
        // row also give -1.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // _write takes an unsigned count, so the bytes go in pieces of at most 1 << 30.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        const int n = ::_write(fd, bytes.data() + done, chunk);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sync(int fd) {
    // FlushFileBuffers needs the Win32 handle under the runtime descriptor.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
        set_errno_from_last_error();
        return false;
    }
    return true;
}

// Windows has no call that starts writing a range without waiting for it; its lazy
// writer begins within a second or so, and FlushFileBuffers waits for the rest.
void start_writeback(int, std::int64_t, std::int64_t) {}

std::int64_t size(int fd) {
    return ::_filelengthi64(fd);
}

bool truncate(int fd, std::int64_t length) {
    return ::_chsize_s(fd, length) == 0;
}

bool close(int fd) {
    return ::_close(fd) == 0;
}

bool remove(const std::string& path) {
    return ::_wunlink(wide_name(path).c_str()) == 0;
}

bool replace(const std::string& from, const std::string& to) {
    // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk, in place of the folder
    // sync the POSIX version does.
    if (MoveFileExW(wide_name(from).c_str(), wide_name(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    set_errno_from_last_error();
    return false;
}

} // namespace platform::native_file
