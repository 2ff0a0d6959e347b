#pragma once

// The journal of unsaved rows: a file that holds the rows of the result list as they
// stand, so a crash loses none of them. The owner (the UI thread) hands in appended
// rows and whole new contents; a writer thread of the journal's own puts them on the
// disk in batches, one synced write at most every `interval`, so the owner never
// waits for the disk. A write that fails is tried again at the next batch; the owner
// never hears of it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "results/result_row.h"

namespace results {

// The disk operations, replaceable by tests: each returns false on any failure.
struct JournalDisk {
    std::function<bool(std::string_view path, std::string_view bytes)> append;  // synced, all or nothing
    std::function<bool(std::string_view path, std::string_view bytes)> replace; // synced, old or new
};
JournalDisk synced_disk();

class UnsavedJournal {
public:
    UnsavedJournal(std::string gbk_path, std::chrono::milliseconds interval, JournalDisk disk = synced_disk());
    // Writes what is still pending (one try), then ends the writer.
    ~UnsavedJournal();
    UnsavedJournal(const UnsavedJournal&) = delete;
    UnsavedJournal& operator=(const UnsavedJournal&) = delete;

    void append(const ResultRow& row);
    // The journal is to hold exactly these rows, replacing everything handed in before.
    void replace(const std::vector<ResultRow>& rows);
    // Waits until everything handed in is on the disk, or a write of it has failed.
    void flush();
    // False while the last write failed.
    bool healthy() const;

private:
    void write_loop();
    bool has_work() const { return replacement_.has_value() || !appended_.empty(); }

    const std::string path_;
    const std::chrono::milliseconds interval_;
    const JournalDisk disk_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::optional<std::string> replacement_; // the whole new content, when a replace is pending
    std::string appended_;                   // lines to append after it
    bool writing_ = false;
    bool failed_ = false;
    bool hurry_ = false; // a flush waits: skip the pause between batches
    bool stopping_ = false;
    unsigned long long batches_ = 0;
    std::thread writer_;
};

} // namespace results
