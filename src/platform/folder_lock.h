#pragma once

// A lock that one process of a program folder holds while it runs. The system holds it
// for the process (flock on Debian, LockFileEx on Windows) and drops it when the
// process ends, however it ends, so a killed holder never leaves it taken and a new
// process that happens to get the dead one's id is never mistaken for it. The lock file
// itself stays in the folder, empty.

#include <memory>
#include <string_view>

namespace platform {

class FolderLock {
public:
    enum class Outcome { taken, held_by_another, failed };

    // Tries once, without waiting. The lock lasts as long as the returned object.
    static std::unique_ptr<FolderLock> take(std::string_view gbk_path, Outcome& outcome);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    struct State;
    explicit FolderLock(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
