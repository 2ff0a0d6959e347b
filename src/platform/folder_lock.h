#pragma once

// A lock file that one process of a program folder holds while it runs. A lock left
// by a process that has ended (killed, crashed) is taken over.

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
