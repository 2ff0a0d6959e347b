/*
 * Holds an exclusive lock on the whole lock file through a Windows handle, opening or creating the
 * file first; closing the handle in the destructor releases the lock.
 */
#include "platform/folder_lock.h"

#include <windows.h>

#include "platform/file_io.h"
#include "platform/wide_name_win.h"

namespace platform {

struct FolderLock::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

FolderLock::FolderLock(std::unique_ptr<State> state) : state_(std::move(state)) {}

FolderLock::~FolderLock() {
    CloseHandle(state_->handle); // the lock goes with the handle
}

std::unique_ptr<FolderLock> FolderLock::take(std::string_view gbk_path, Outcome& outcome) {
    const std::wstring path = wide_name(to_native_path(gbk_path));
    // Shared opening: the other process must get as far as the lock to learn it is held.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        outcome = Outcome::failed;
        return nullptr;
    }
    OVERLAPPED whole_file{};
    // Offset 0 with length MAXDWORD:MAXDWORD covers the whole file; FAIL_IMMEDIATELY turns a held
    // lock into an error instead of a wait, and only ERROR_LOCK_VIOLATION means held by another.
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole_file)) {
        outcome = GetLastError() == ERROR_LOCK_VIOLATION ? Outcome::held_by_another : Outcome::failed;
        CloseHandle(handle);
        return nullptr;
    }
    outcome = Outcome::taken;
    return std::unique_ptr<FolderLock>(new FolderLock(std::make_unique<State>(State{handle})));
}

} // namespace platform
