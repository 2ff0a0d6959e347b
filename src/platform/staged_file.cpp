#include "platform/staged_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform {

StagedFile::StagedFile(std::string_view gbk_target) : target_path_(to_native_path(gbk_target)) {
    // A hidden name of the target's own, unique through mkstemp.
    const auto slash = target_path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_path_ : target_path_.substr(slash + 1);
    std::string pattern = join_path(folder, "." + name + ".XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkstemp(buffer.data());
    if (fd_ < 0) {
        fail_with_errno();
        return;
    }
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    temp_path_.assign(buffer.data());
}

StagedFile::~StagedFile() {
    close();
    if (!committed_ && !temp_path_.empty())
        ::unlink(temp_path_.c_str());
}

bool StagedFile::write(std::string_view bytes) {
    if (!ok() || fd_ < 0)
        return false;
    if (write_all(fd_, bytes))
        return true;
    fail_with_errno();
    return false;
}

void StagedFile::close() {
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && ok())
            fail_with_errno();
        fd_ = -1;
    }
}

bool StagedFile::commit() {
    if (fd_ >= 0 && ok() && ::fsync(fd_) != 0)
        fail_with_errno();
    close();
    if (!ok() || temp_path_.empty())
        return false;
    if (std::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
        fail_with_errno();
        return false;
    }
    committed_ = true;
    return true;
}

void StagedFile::fail(std::string reason) {
    if (ok())
        error_ = reason.empty() ? std::string("write failed") : std::move(reason);
}

void StagedFile::fail_with_errno() {
    fail(std::strerror(errno));
}

} // namespace platform
