#pragma once

// Keeps the result list's rows in the journal 未保存的网址.txt of the program folder, so
// rows not yet saved survive a crash or a kill: at start it puts back the rows a
// process left there, and from then on the journal follows the list (appends for new
// rows, a rewrite after every removal). Only one process of a folder keeps its
// journal; another one runs without.

#include <memory>
#include <string>

class QObject;
class QWidget;

namespace platform {
class FolderLock;
}
namespace results {
class UnsavedJournal;
}

namespace app {

class ResultListModel;

class UnsavedRows {
public:
    // Before the window takes input: takes the folder's lock, restores the rows and
    // starts following `list`, which must outlive this object.
    UnsavedRows(ResultListModel& list, const std::string& program_dir);
    ~UnsavedRows();
    UnsavedRows(const UnsavedRows&) = delete;
    UnsavedRows& operator=(const UnsavedRows&) = delete;

    // False when another process of the same folder keeps the journal.
    bool protects_rows() const { return !held_by_another_; }
    // Waits until the journal holds the list as it stands (before the process ends).
    void finish();

private:
    std::unique_ptr<platform::FolderLock> lock_;
    std::unique_ptr<results::UnsavedJournal> journal_;
    std::unique_ptr<QObject> follower_; // the list's connections end with it, before the journal
    bool held_by_another_ = false;
};

// The journal's file in a program folder (GBK).
std::string journal_path(const std::string& program_dir);

// Tells the user, at start, that this window's rows have no journal.
void warn_if_rows_unprotected(const UnsavedRows& rows, QWidget* parent);

} // namespace app
