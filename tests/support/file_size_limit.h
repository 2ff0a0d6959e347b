#pragma once

// A limit on the size of the files this process writes, standing in for a full disk: a
// write past it fails half-way. One implementation per system (file_size_limit_posix.cpp,
// file_size_limit_win.cpp): RLIMIT_FSIZE on Debian; Windows limits no file's size short
// of the disk, and a quota or a small volume needs an administrator.

#include <cstddef>

namespace test_support {

class FileSizeLimit {
public:
    // Whether the system offers the limit.
    static bool available();

    // In force while the object lives; throws where it cannot be set.
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long saved_ = 0;
    void (*saved_handler_)(int) = nullptr;
};

} // namespace test_support
