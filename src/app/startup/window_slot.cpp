/*
 * Picks a screen place for the main window by taking the first free numbered lock file in a
 * folder. The lock object is kept for the slot's lifetime, and the index it was taken at sets the
 * window's offset.
 */
#include "app/startup/window_slot.h"

#include <QDir>

#include "app/window/gbk_qstring.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"

namespace app {

namespace {

// Indexes run 0 to 9. If all ten are held, index_ is left at 9.
constexpr int place_count = 10; // past them, copies share the last place
constexpr QPoint first_place{50, 50};
constexpr int step = 30;

} // namespace

// An empty folder takes no lock and leaves index 0.
WindowSlot::WindowSlot(const std::string& gbk_folder) {
    if (gbk_folder.empty())
        return;
    for (int index = 0; index < place_count; ++index) {
        platform::FolderLock::Outcome outcome{};
        lock_ = platform::FolderLock::take(
            platform::join_path(gbk_folder, "siteharvest-window-" + std::to_string(index) + ".lock"), outcome);
        index_ = index;
        // When locking fails outright, rather than finding the place taken, the current index is
        // used without a lock, so the search stops there.
        if (lock_ || outcome == platform::FolderLock::Outcome::failed)
            return;
    }
}

WindowSlot::~WindowSlot() = default;

// Index 2 gives (50, 50) + (30, 30) × 2 = (110, 110).
QPoint WindowSlot::window_place() const {
    return first_place + QPoint(step, step) * index_;
}

// value_or gives the empty string when the temp path has no GBK spelling; the slot then takes
// place 0.
std::string temporary_folder() {
    return gbk_file_path(QDir::tempPath()).value_or(std::string());
}

} // namespace app
