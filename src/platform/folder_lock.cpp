#include "platform/folder_lock.h"

#include <QLockFile>
#include <QString>

#include "platform/file_io.h"

namespace platform {

struct FolderLock::State {
    explicit State(const QString& path) : file(path) {}
    QLockFile file;
};

FolderLock::FolderLock(std::unique_ptr<State> state) : state_(std::move(state)) {}

FolderLock::~FolderLock() = default; // QLockFile removes the lock file

std::unique_ptr<FolderLock> FolderLock::take(std::string_view gbk_path, Outcome& outcome) {
    auto state = std::make_unique<State>(QString::fromStdString(to_native_path(gbk_path)));
    // A running holder never refreshes the file: only a holder that has ended makes it stale.
    state->file.setStaleLockTime(0);
    if (state->file.tryLock(0)) {
        outcome = Outcome::taken;
        return std::unique_ptr<FolderLock>(new FolderLock(std::move(state)));
    }
    outcome = state->file.error() == QLockFile::LockFailedError ? Outcome::held_by_another : Outcome::failed;
    return nullptr;
}

} // namespace platform
