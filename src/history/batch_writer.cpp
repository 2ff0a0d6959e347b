/*
 * Writes batches of history jobs through one read-write connection of its own. The connection is
 * opened on the first write and reused after that. write() takes the folder's write lock, opens an
 * immediate transaction, runs apply() for each job and commits, so a batch lands whole or not at
 * all. Every 2000 committed jobs it makes a passive checkpoint. checkpoint() empties the log when
 * the writer finishes. Every failure goes through fail(), which keeps a GBK reason for error().
 * run_ids_ ties a run's key in this process to the row its RunBegin inserted, so that the matching
 * RunEnd updates that row.
 */
#include "history/batch_writer.h"

#include <chrono>
#include <thread>
#include <type_traits>

#include "history/site_history.h"
#include "history/sqlite_db.h"
#include "platform/folder_lock.h"
#include "results/domain_keys.h"
#include "text/code_page.h"

namespace history {

namespace {

using namespace std::chrono_literals;

// How long a batch waits for another process's transaction before it fails.
constexpr auto lock_patience = 10s;
// How often it looks whether that lock is free again.
constexpr auto lock_retry = 5ms;
// Jobs written between two checkpoints: about SQLite's own automatic one, made by us
// under the write lock.
constexpr std::int64_t jobs_per_checkpoint = 2000;

// What the write-ahead log is cut back to after a checkpoint, in bytes.
constexpr std::int64_t log_size_after_checkpoint = 4 * 1024 * 1024;

// A false value that depends on the type, so the static_assert in apply() fires only when a Job
// alternative has no branch of its own, for example after a new job kind is added to the variant.
template <class> inline constexpr bool always_false = false;

} // namespace

// Tries the lock, then sleeps 5 ms and tries again until 10 s have passed, which comes to roughly
// 2000 tries. An outcome of "failed" ends the wait at once. Any other outcome is taken as the lock
// being busy for now.
std::unique_ptr<platform::FolderLock> take_write_lock(const std::string& gbk_lock_path) {
    const auto give_up = std::chrono::steady_clock::now() + lock_patience;
    for (;;) {
        platform::FolderLock::Outcome outcome{};
        if (auto lock = platform::FolderLock::take(gbk_lock_path, outcome))
            return lock;
        // The deadline is checked only after a try, so even a late call makes at least one
        // attempt.
        if (outcome == platform::FolderLock::Outcome::failed || std::chrono::steady_clock::now() > give_up)
            return nullptr;
        std::this_thread::sleep_for(lock_retry);
    }
}

BatchWriter::BatchWriter(std::string utf8_path, std::string gbk_lock_path)
    : path_(std::move(utf8_path)), lock_path_(std::move(gbk_lock_path)) {}

BatchWriter::~BatchWriter() = default;

bool BatchWriter::fail(const std::string& reason) {
    error_ = text::utf8_to_ansi(reason);
    return false;
}

bool BatchWriter::ready() {
    if (db_)
        return true;
    std::string error;
    int code = 0;
    std::unique_ptr<Database> db = Database::open(path_, Database::Open::read_write, error, code);
    if (!db)
        return fail(error);
    // Checkpoints are ours, under the write lock; none is made by a commit on its own.
    // The log is cut back to a few megabytes after each checkpoint.
    if (!db->execute("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=" +
                     std::to_string(log_size_after_checkpoint)))
        return fail(db->last_error());
    // ?8 fills both first_seen and last_seen on the first insert. On a conflict only last_seen and
    // times change: the title, keyword, page, rank and engine of the first meeting are kept, and
    // max() stops last_seen from moving back when an older time arrives late.
    upsert_site_ =
        db->prepare("INSERT INTO sites(site, domain, title, keyword, page, rank, engine, first_seen, last_seen, times) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, 1) "
                    "ON CONFLICT(site) DO UPDATE SET last_seen=max(last_seen, excluded.last_seen), times=times+1");
    // A site with no row matches nothing here; run() still succeeds, so a Touch for an unknown
    // site adds nothing.
    touch_site_ = db->prepare("UPDATE sites SET last_seen=max(last_seen, ?2), times=times+1 WHERE site=?1");
    insert_run_ = db->prepare("INSERT INTO runs(started, keywords, pages, engines) VALUES(?1, ?2, ?3, ?4)");
    update_run_ =
        db->prepare("UPDATE runs SET ended=?2, keywords_done=?3, pages_requested=?4, entries=?5, no_results=?6, "
                    "unrecognised=?7, blocked=?8, failed=?9, rows=?10, already_harvested=?11 WHERE id=?1");
    upsert_pace_ = db->prepare("INSERT INTO pace(engine, interval_ms, updated) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(engine) DO UPDATE SET interval_ms=excluded.interval_ms, "
                               "updated=excluded.updated");
    // OR REPLACE keeps a single row per site, the latest check written.
    upsert_check_ = db->prepare("INSERT OR REPLACE INTO checks(site, status, status_code, final_url, title, program, "
                                "icp, police, response_ms, checked) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!upsert_site_ || !touch_site_ || !insert_run_ || !update_run_ || !upsert_pace_ || !upsert_check_)
        return fail(db->last_error());
    keys_ = std::make_unique<results::DomainKeys>();
    db_ = std::move(db);
    return true;
}

// The order is ready, lock, BEGIN IMMEDIATE, apply each job, COMMIT. One failing job rolls back
// every job of the batch. The lock is released when the function returns, after the commit and any
// periodic checkpoint.
bool BatchWriter::write(const std::deque<Job>& batch) {
    if (!ready())
        return false;
    const std::unique_ptr<platform::FolderLock> lock = take_write_lock(lock_path_);
    if (!lock)
        return fail("locked");
    if (!db_->execute("BEGIN IMMEDIATE"))
        return fail(db_->last_error());
    for (const Job& job : batch) {
        if (!apply(job)) {
            // The reason is read before the ROLLBACK, which could replace the connection's last
            // error.
            const std::string reason = db_->last_error();
            db_->execute("ROLLBACK");
            return fail(reason);
        }
    }
    if (!db_->execute("COMMIT")) {
        const std::string reason = db_->last_error();
        db_->execute("ROLLBACK");
        return fail(reason);
    }
    log_written_ = true;
    jobs_since_checkpoint_ += static_cast<std::int64_t>(batch.size());
    // For example, batches of 1200 and 900 jobs bring the count to 2100, which triggers a
    // checkpoint and resets the count to 0. The checkpoint's result is not checked, so it cannot
    // fail a batch that is already committed.
    if (jobs_since_checkpoint_ >= jobs_per_checkpoint) {
        jobs_since_checkpoint_ = 0;
        db_->execute("PRAGMA wal_checkpoint(PASSIVE)");
    }
    return true;
}

void BatchWriter::checkpoint() {
    // Not only when jobs came after the last periodic checkpoint: that one leaves the log
    // full, and every program that opens the file next reads it all again.
    if (!db_ || !log_written_)
        return;
    // Without the lock nothing is done and log_written_ stays true.
    if (const std::unique_ptr<platform::FolderLock> lock = take_write_lock(lock_path_)) {
        // Emptied too, when no other process reads it: the next program to open the file
        // then has no log to read through. A reader makes this give way at once.
        db_->set_busy_timeout(0);
        db_->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        jobs_since_checkpoint_ = 0;
        log_written_ = false;
    }
}

// Each branch returns whether its statement ran. A false result makes write() roll back the whole
// batch.
bool BatchWriter::apply(const Job& job) {
    return std::visit(
        [this](const auto& it) -> bool {
            using Kind = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<Kind, jobs::Row>) {
                std::string domain_buffer;
                // The key is copied out of domain_buffer into its own string; the domain is bound
                // as it is, without conversion.
                const std::string domain(keys_->domain_key(it.row.site_url, domain_buffer));
                // The row's texts are GBK and are turned into UTF-8 for the file.
                return upsert_site_->bind(1, text::ansi_to_utf8(it.row.site_url))
                    .bind(2, domain)
                    .bind(3, text::ansi_to_utf8(it.row.title))
                    .bind(4, text::ansi_to_utf8(it.row.keyword))
                    .bind(5, std::int64_t{it.row.page})
                    .bind(6, std::int64_t{it.row.rank})
                    .bind(7, text::ansi_to_utf8(it.row.engine))
                    .bind(8, it.when_ms)
                    .run();
            } else if constexpr (std::is_same_v<Kind, jobs::Touch>) {
                return touch_site_->bind(1, text::ansi_to_utf8(it.site)).bind(2, it.when_ms).run();
            } else if constexpr (std::is_same_v<Kind, jobs::RunBegin>) {
                if (!insert_run_->bind(1, it.run.started_ms)
                         .bind(2, text::ansi_to_utf8(it.run.keywords))
                         .bind(3, std::int64_t{it.run.pages})
                         .bind(4, text::ansi_to_utf8(it.run.engines))
                         .run())
                    return false;
                // The rowid is read right after the insert, before any other statement runs on
                // this connection.
                run_ids_[it.key] = db_->last_insert_rowid();
                return true;
            } else if constexpr (std::is_same_v<Kind, jobs::RunEnd>) {
                const auto id = run_ids_.find(it.key);
                if (id == run_ids_.end())
                    return true; // its start was never written: nothing to complete
                const results::RunCounts& counts = it.run.counts;
                const bool ok = update_run_->bind(1, id->second)
                                    .bind(2, it.run.ended_ms)
                                    .bind(3, std::int64_t{counts.keywords_done})
                                    .bind(4, std::int64_t{counts.pages})
                                    .bind(5, std::int64_t{counts.entries})
                                    .bind(6, std::int64_t{counts.no_results})
                                    .bind(7, std::int64_t{counts.unrecognised})
                                    .bind(8, std::int64_t{counts.blocked})
                                    .bind(9, std::int64_t{counts.failed})
                                    .bind(10, std::int64_t{counts.rows})
                                    .bind(11, std::int64_t{counts.already_harvested})
                                    .run();
                // The key is dropped whether or not the update ran, because a run ends only once.
                run_ids_.erase(id);
                return ok;
            } else if constexpr (std::is_same_v<Kind, jobs::Pace>) {
                // updated is the time the job is written, not the time it was queued.
                return upsert_pace_->bind(1, text::ansi_to_utf8(it.engine)).bind(2, it.interval_ms).bind(3, now_ms()).run();
            } else if constexpr (std::is_same_v<Kind, jobs::Check>) {
                const CheckRecord& check = it.check;
                // A check's texts are already UTF-8 and are bound without conversion.
                return upsert_check_->bind(1, check.site)
                    .bind(2, check.status)
                    .bind(3, std::int64_t{check.status_code})
                    .bind(4, check.final_url)
                    .bind(5, check.title)
                    .bind(6, check.program)
                    .bind(7, check.icp)
                    .bind(8, check.police)
                    .bind(9, std::int64_t{check.response_ms})
                    .bind(10, check.checked_ms)
                    .run();
            } else if constexpr (std::is_same_v<Kind, jobs::Clear>) {
                // The runs' rows are deleted, so their keys are forgotten too, and a later RunEnd
                // for a run begun earlier is skipped. The pace table is left as it is.
                run_ids_.clear();
                return db_->execute("DELETE FROM sites; DELETE FROM runs; DELETE FROM checks");
            } else {
                static_assert(always_false<Kind>);
            }
        },
        job);
}

} // namespace history
