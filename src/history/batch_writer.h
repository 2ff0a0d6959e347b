#pragma once

// The history's writer connection: a batch of jobs in one transaction, under the file's
// write lock, with the checkpoint that follows it under the same lock. Used by the
// writer thread alone.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "history/history_jobs.h"

namespace platform {
class FolderLock;
}
namespace results {
class DomainKeys;
}

namespace history {

class Database;
class Statement;

// The file's write lock, waited for a while: other processes hold it for one transaction
// at a time. Nothing when it cannot be had.
std::unique_ptr<platform::FolderLock> take_write_lock(const std::string& gbk_lock_path);

class BatchWriter {
public:
    BatchWriter(std::string utf8_path, std::string gbk_lock_path);
    ~BatchWriter();
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // False when the batch could not be written; error() says why (GBK).
    bool write(const std::deque<Job>& batch);
    const std::string& error() const { return error_; }
    // Moves what the log holds into the file and empties the log, under the write lock
    // (at the end), when this connection wrote anything since it last did so.
    void checkpoint();

private:
    bool ready();
    bool apply(const Job& job);
    bool fail(const std::string& reason);

    const std::string path_;
    const std::string lock_path_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<results::DomainKeys> keys_;
    std::unique_ptr<Statement> upsert_site_, touch_site_, insert_run_, update_run_, upsert_pace_, upsert_check_;
    std::map<std::uint64_t, std::int64_t> run_ids_; // a run's key in this process → its row
    std::int64_t jobs_since_checkpoint_ = 0;
    bool log_written_ = false; // since the log was last emptied
    std::string error_;
};

} // namespace history
