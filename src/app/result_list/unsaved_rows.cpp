/*
 * Restores the result list from an on-disk journal and then mirrors the list into it, but only
 * while this process holds the folder's journal lock. The constructor takes the lock and loads the
 * rows left in the journal into the list. It then connects the list's insert, remove and reset
 * signals to the journal through follower_: inserted rows are appended one by one, and any removal
 * or reset rewrites the whole journal. finish flushes writes that are still pending.
 */
#include "app/result_list/unsaved_rows.h"

#include <chrono>

#include "app/result_list/result_list_model.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "platform/folder_lock.h"
#include "platform/mapped_file.h"
#include "platform/paths.h"
#include "results/journal_format.h"
#include "results/program_files.h"
#include "results/unsaved_journal.h"

namespace app {

namespace {

// Rows reach the disk within about this time of being listed.
constexpr std::chrono::milliseconds journal_interval{250};

} // namespace

std::string journal_path(const std::string& program_dir) {
    return platform::program_file(program_dir, results::program_files::journal());
}

UnsavedRows::UnsavedRows(ResultListModel& list, const std::string& program_dir) {
    platform::FolderLock::Outcome outcome{};
    lock_ = platform::FolderLock::take(platform::program_file(program_dir, results::program_files::journal_lock()),
                                       outcome);
    // Only this outcome sets held_by_another_; any other failure to take the lock leaves it false.
    held_by_another_ = outcome == platform::FolderLock::Outcome::held_by_another;
    // Without the lock (another process, or a folder that cannot be written) the journal
    // is left to whoever can keep it.
    if (!lock_)
        return;
    const std::string path = journal_path(program_dir);
    journal_ = std::make_unique<results::UnsavedJournal>(path, journal_interval);
    // When the journal cannot be mapped, no rows are restored and a new journal is kept from here
    // on.
    if (const platform::MappedFile file(path); file.ok()) {
        results::JournalContents left = results::read_journal(file.bytes());
        const bool whole = left.whole;
        // The connections below do not exist yet, so the restored rows are not appended to the
        // journal a second time.
        list.append_rows(std::move(left.rows));
        // A cut last line would swallow the next row appended after it.
        if (!whole)
            journal_->replace(list.rows());
    }
    // The lambdas hold a raw pointer, which stays valid because follower_ is declared after
    // journal_ and so is destroyed first, taking the connections with it.
    results::UnsavedJournal* journal = journal_.get();
    follower_ = std::make_unique<QObject>();
    QObject::connect(&list, &ResultListModel::rowsInserted, follower_.get(),
                     [journal, &list](const QModelIndex&, int first, int last) {
                         for (int i = first; i <= last; ++i)
                             journal->append(list.row(i));
                     });
    const auto rewrite = [journal, &list] { journal->replace(list.rows()); };
    // Both keep_rows paths and clear reach the journal through this rewrite.
    QObject::connect(&list, &ResultListModel::rowsRemoved, follower_.get(), rewrite);
    QObject::connect(&list, &ResultListModel::modelReset, follower_.get(), rewrite);
}

UnsavedRows::~UnsavedRows() = default;

void UnsavedRows::finish() {
    // Without the lock there is no journal, so there is nothing to flush.
    if (journal_)
        journal_->flush();
}

void warn_if_rows_unprotected(const UnsavedRows& rows, QWidget* parent) {
    if (rows.protects_rows())
        return;
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(tool_texts::rows_unprotected()));
}

} // namespace app
