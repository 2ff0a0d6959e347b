#include "results/unsaved_journal.h"

#include "platform/synced_file.h"
#include "results/journal_format.h"

namespace results {

JournalDisk synced_disk() {
    return {platform::append_synced, platform::replace_synced};
}

UnsavedJournal::UnsavedJournal(std::string gbk_path, std::chrono::milliseconds interval, JournalDisk disk)
    : path_(std::move(gbk_path)), interval_(interval), disk_(std::move(disk)) {
    writer_ = std::thread([this] { write_loop(); });
}

UnsavedJournal::~UnsavedJournal() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void UnsavedJournal::append(const ResultRow& row) {
    std::string line = journal_line(row);
    {
        std::lock_guard lock(mutex_);
        appended_ += line;
    }
    wake_.notify_one();
}

void UnsavedJournal::replace(const std::vector<ResultRow>& rows) {
    std::string content = journal_text(rows);
    {
        std::lock_guard lock(mutex_);
        replacement_ = std::move(content);
        appended_.clear(); // the rows appended so far are part of the new content
    }
    wake_.notify_one();
}

void UnsavedJournal::flush() {
    std::unique_lock lock(mutex_);
    const unsigned long long start = batches_;
    hurry_ = true;
    wake_.notify_one();
    // A batch under way when the flush began may not hold everything: wait for the next.
    written_.wait(lock, [&] { return (!has_work() && !writing_) || (failed_ && batches_ >= start + 2); });
    hurry_ = false;
}

bool UnsavedJournal::healthy() const {
    std::lock_guard lock(mutex_);
    return !failed_;
}

void UnsavedJournal::write_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || has_work(); });
        if (!has_work())
            return; // stopping with nothing left
        std::optional<std::string> replacement = std::move(replacement_);
        replacement_.reset();
        std::string appended = std::move(appended_);
        appended_.clear();
        writing_ = true;
        lock.unlock();

        bool ok = true;
        if (replacement) {
            *replacement += appended;
            ok = disk_.replace(path_, *replacement);
        } else {
            ok = disk_.append(path_, appended);
        }

        lock.lock();
        writing_ = false;
        failed_ = !ok;
        ++batches_;
        if (!ok) {
            // Put the batch back in front of what came meanwhile, unless a newer
            // replacement has made it moot.
            if (replacement && !replacement_) {
                replacement_ = std::move(*replacement) + appended_;
                appended_.clear();
            } else if (!replacement && !replacement_) {
                appended_.insert(0, appended);
            }
        }
        written_.notify_all();
        if (stopping_ && (!ok || !has_work()))
            return; // one try at the end: a failing disk must not hold up the exit
        wake_.wait_for(lock, interval_, [&] { return stopping_ || hurry_; });
    }
}

} // namespace results
