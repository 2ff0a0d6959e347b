#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace platform {

struct FolderLock::State {
    int fd = -1;
};

FolderLock::FolderLock(std::unique_ptr<State> state) : state_(std::move(state)) {}

FolderLock::~FolderLock() {
    ::close(state_->fd); // the lock goes with the descriptor
}

std::unique_ptr<FolderLock> FolderLock::take(std::string_view gbk_path, Outcome& outcome) {
    const std::string path = to_native_path(gbk_path);
    // flock rather than fcntl: its lock belongs to the open file, so a second take in the
    // same process is refused as one from another process is.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        outcome = Outcome::failed;
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        outcome = errno == EWOULDBLOCK ? Outcome::held_by_another : Outcome::failed;
        ::close(fd);
        return nullptr;
    }
    outcome = Outcome::taken;
    return std::unique_ptr<FolderLock>(new FolderLock(std::make_unique<State>(State{fd})));
}

} // namespace platform
