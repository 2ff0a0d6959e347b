#include "platform/staged_file.h"

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "platform/native_file.h"

namespace platform {

namespace {

constexpr std::int64_t writeback_bytes = 8 << 20;

} // namespace

StagedFile::StagedFile(std::string_view gbk_target) : target_path_(to_native_path(gbk_target)) {
    // A hidden name of the target's own, made unique by the system.
    const auto slash = target_path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_path_ : target_path_.substr(slash + 1);
    fd_ = native_file::create_unique(folder, "." + name + ".", temp_path_);
    if (fd_ < 0)
        fail_with_errno();
}

StagedFile::~StagedFile() {
    close();
    if (!committed_ && !temp_path_.empty())
        native_file::remove(temp_path_);
}

bool StagedFile::write(std::string_view bytes) {
    if (!ok() || fd_ < 0)
        return false;
    if (!native_file::write_all(fd_, bytes)) {
        fail_with_errno();
        return false;
    }
    // A large file goes to the disk while the rest is still being made, so the sync at
    // the end waits for the last few megabytes, not for all of them.
    written_ += static_cast<std::int64_t>(bytes.size());
    if (written_ - handed_to_disk_ >= writeback_bytes) {
        native_file::start_writeback(fd_, handed_to_disk_, written_ - handed_to_disk_);
        handed_to_disk_ = written_;
    }
    return true;
}

void StagedFile::close() {
    if (fd_ >= 0) {
        if (!native_file::close(fd_) && ok())
            fail_with_errno();
        fd_ = -1;
    }
}

bool StagedFile::commit() {
    if (fd_ >= 0 && ok() && !native_file::sync(fd_))
        fail_with_errno();
    close();
    if (!ok() || temp_path_.empty())
        return false;
    if (!native_file::replace(temp_path_, target_path_)) {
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
