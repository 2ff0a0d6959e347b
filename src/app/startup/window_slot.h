#pragma once

// Where a copy of the program puts its main window: the first copy that runs at (50, 50)
// as the form says, each further copy running at the same time 30 pixels further right
// and down, so that no copy opens exactly on top of another and hides its rows. A copy
// holds its place through a system lock in the user's temporary folder, which the
// system drops when the copy ends, however it ends.

#include <QPoint>

#include <memory>
#include <string>

namespace platform {
class FolderLock;
}

namespace app {

class WindowSlot {
public:
    // Takes the first free place of those whose lock files lie in `gbk_folder`.
    explicit WindowSlot(const std::string& gbk_folder);
    ~WindowSlot();
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;

    int index() const { return index_; }
    QPoint window_place() const;

private:
    std::unique_ptr<platform::FolderLock> lock_;
    int index_ = 0;
};

// The user's temporary folder as a GBK path; empty when GBK cannot spell it.
std::string temporary_folder();

} // namespace app
