#pragma once

// The program folder's memory across runs (采集历史.db): every row a run listed, every
// run, each engine's learnt pace and each site's last check. Writes are queued and made by one writer thread in
// transactions, a batch at a time; reads (is a site known, the learnt paces, the export)
// use connections of their own. Several processes may hold the same file: every write
// transaction and checkpoint is made under the file's write lock (采集历史.lock), so no
// checkpoint ever runs beside another connection's commit.
//
// A history that fails stays quiet: its calls do nothing, and the first failure is told
// once through the problem handler.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "history/history_jobs.h"
#include "results/check_columns.h"
#include "results/result_row.h"

namespace history {

class BatchWriter;
class Database;
class Statement;

// Unix time in milliseconds, UTC.
std::int64_t now_ms();

// One site as the history keeps it.
struct SiteRecord {
    results::ResultRow row; // index_text empty; rule 0
    std::string domain;     // UTF-8
    std::int64_t first_seen_ms = 0;
    std::int64_t last_seen_ms = 0;
    std::int64_t times = 0;
    std::optional<results::CheckCells> check; // the site's last check, if it has one (GBK)
};

enum class OpenOutcome {
    opened,
    newer_version, // made by a newer program: left alone
    damaged,       // not a database, or a damaged one: see move_aside_damaged
    failed         // cannot be opened or made (a read-only folder, a full disk)
};

class SiteHistory {
public:
    inline static constexpr int SCHEMA_VERSION = 2;

    // Opens (or makes) the history of the program folder `gbk_folder`; nullptr unless
    // `outcome` is opened. `error` gets SQLite's reason of a failure.
    static std::unique_ptr<SiteHistory> open(const std::string& gbk_folder, OpenOutcome& outcome, std::string& error);
    // Renames a damaged history to "采集历史.db.损坏-<date>" and gives that name (GBK);
    // nothing when it cannot be renamed.
    static std::optional<std::string> move_aside_damaged(const std::string& gbk_folder);

    // Writes what is queued, then ends the writer.
    ~SiteHistory();
    SiteHistory(const SiteHistory&) = delete;
    SiteHistory& operator=(const SiteHistory&) = delete;

    // Told once, from any thread, of the first failure after opening (GBK reason). Once
    // this returns, an earlier handler is no longer called.
    void on_problem(std::function<void(const std::string&)> handler);

    // Queued for the writer (any thread); return at once.
    void record_row(const results::ResultRow& row, std::int64_t when_ms);
    void record_met_again(const std::string& site, std::int64_t when_ms);
    // A run's record: begun at its start, completed at its end. The key is the run's own.
    std::uint64_t begin_run(const RunRecord& run);
    void end_run(std::uint64_t key, const RunRecord& run);
    void keep_pace(const std::string& engine, std::chrono::milliseconds interval);
    // The last check of a site, kept in place of the one before.
    void record_check(const CheckRecord& check);

    // The last check of `site` (its home page's address), if it has one (any thread).
    std::optional<CheckRecord> last_check(const std::string& site);

    // True when `site` was first met before `before_ms` (any thread; the first failure
    // turns every later answer into false).
    bool known_before(const std::string& site, std::int64_t before_ms);
    // Every engine's learnt pace, by the name keep_pace had (reads the file now).
    std::vector<std::pair<std::string, std::chrono::milliseconds>> learnt_paces();

    // Waits until everything queued before the call is written; false when writing failed.
    bool flush();
    // Forgets every site, run and check (the learnt paces stay); false when it could not.
    bool clear();
    // Every site, in the order of their addresses; `each` returns false to stop. False
    // when the history could not be read. Reads beside the writer, on the calling thread.
    bool for_each_site(const std::function<bool(const SiteRecord&)>& each);

private:
    SiteHistory(std::string utf8_path, std::string gbk_lock_path);
    void enqueue(Job job);
    void write_loop(std::stop_token stop);
    void report_problem(const std::string& reason);

    const std::string path_;      // UTF-8
    const std::string lock_path_; // GBK

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Job> queue_;
    std::uint64_t queued_ = 0;  // jobs ever queued
    std::uint64_t written_ = 0; // jobs ever taken by the writer, written or not
    int flushing_ = 0;          // callers waiting for the queue to be written
    bool write_failed_ = false;
    std::uint64_t next_run_key_ = 1;
    std::mutex problem_mutex_;
    std::function<void(const std::string&)> problem_handler_; // guarded by problem_mutex_
    bool problem_told_ = false;

    std::mutex read_mutex_;
    std::unique_ptr<Database> reader_; // known_before's
    std::unique_ptr<Statement> known_;
    std::unique_ptr<Statement> last_check_;
    bool read_failed_ = false;

    std::unique_ptr<BatchWriter> batch_writer_; // the writer thread's
    std::jthread writer_;                       // last: ends first
};

} // namespace history
