/*
 * Keeps the site history in an SQLite file and moves writes off the caller's thread. open() makes
 * or checks the schema under the write lock, opens a reader connection with two prepared queries
 * and starts a writer thread. The record and run calls only queue jobs under mutex_. write_loop
 * takes the whole queue in batches and hands it to a BatchWriter without holding the lock. flush()
 * waits until the queued_ and written_ counters meet. Lookups take turns on read_mutex_. After the
 * first read or write failure, the problem handler is called once. for_each_site reads through a
 * read-only connection of its own.
 */
#include "history/site_history.h"

#include <algorithm>
#include <ctime>

#include "history/batch_writer.h"
#include "history/history_schema.h"
#include "history/sqlite_db.h"
#include "platform/file_io.h"
#include "platform/folder_lock.h"
#include "platform/native_file.h"
#include "results/domain_keys.h"
#include "results/program_files.h"
#include "text/code_page.h"

namespace history {

namespace {

using namespace std::chrono_literals;

// A batch is written this long after its first job at the latest, so a listed row is in
// the file within about a second, and the rows of a busy run share a transaction.
constexpr auto gather_time = 250ms;
// Jobs that are written at once, without gathering more.
constexpr std::uint64_t full_batch = 1000;

// Adds '/' only when the folder is non-empty and does not already end in one. An empty folder
// gives the bare name.
std::string file_path(const std::string& gbk_folder, const std::string& name) {
    std::string path = gbk_folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

// Local time, not UTC, because it only names the file a damaged history is moved to.
std::string date_text(const char* format) {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, format, std::localtime(&now));
    return text;
}

} // namespace

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// outcome starts as failed and changes only for a newer version, a damaged file or success. The
// lock guards only the schema step and is released when open returns.
std::unique_ptr<SiteHistory> SiteHistory::open(const std::string& gbk_folder, OpenOutcome& outcome,
                                               std::string& error) {
    const std::string path = platform::to_native_path(file_path(gbk_folder, results::program_files::history()));
    const std::string lock_path = file_path(gbk_folder, results::program_files::history_lock());
    outcome = OpenOutcome::failed;
    int code = 0;
    std::unique_ptr<Database> db = Database::open(path, Database::Open::read_write_create, error, code);
    if (!db)
        return nullptr;
    const std::unique_ptr<platform::FolderLock> lock = take_write_lock(lock_path);
    if (!lock) {
        error = "write lock";
        return nullptr;
    }
    switch (prepare_schema(*db, SCHEMA_VERSION)) {
    case SchemaCheck::ready:
        break;
    case SchemaCheck::newer_version:
        outcome = OpenOutcome::newer_version;
        return nullptr;
    case SchemaCheck::failed:
        // A failed schema step on a corrupt file is told apart, so the caller can move that file
        // aside.
        outcome = db->corrupt() ? OpenOutcome::damaged : OpenOutcome::failed;
        error = db->last_error();
        return nullptr;
    }
    // The connection that made the schema is closed; the reader and the writer each open their
    // own.
    db.reset();
    std::unique_ptr<SiteHistory> history(new SiteHistory(path, lock_path));
    history->reader_ = Database::open(path, Database::Open::read_write, error, code);
    if (history->reader_) {
        history->known_ = history->reader_->prepare("SELECT 1 FROM sites WHERE site=?1 AND first_seen<?2");
        history->last_check_ = history->reader_->prepare(
            "SELECT status, status_code, final_url, title, program, icp, police, response_ms, checked "
            "FROM checks WHERE site=?1");
    }
    // When the reader cannot be opened, error already holds what Database::open wrote; when a
    // prepare fails, error comes from the reader.
    if (!history->known_ || !history->last_check_) {
        if (history->reader_)
            error = history->reader_->last_error();
        return nullptr;
    }
    history->batch_writer_ = std::make_unique<BatchWriter>(path, lock_path);
    // The thread holds a raw pointer. The destructor stops and joins it before any member is
    // destroyed.
    history->writer_ = std::jthread([raw = history.get()](std::stop_token stop) { raw->write_loop(stop); });
    outcome = OpenOutcome::opened;
    return history;
}

std::optional<std::string> SiteHistory::move_aside_damaged(const std::string& gbk_folder) {
    const std::string path = file_path(gbk_folder, results::program_files::history());
    // A second damaged file on the same day gets the time of day as well, so the first one moved
    // aside is not replaced.
    std::string aside = path + results::program_files::history_damaged_mark() + date_text("%Y-%m-%d");
    if (platform::file_exists(aside))
        aside = path + results::program_files::history_damaged_mark() + date_text("%Y-%m-%d-%H%M%S");
    // When the main file cannot be moved, nothing else is moved. Failures of the side files are
    // ignored, since they often do not exist.
    if (!platform::native_file::replace(platform::to_native_path(path), platform::to_native_path(aside)))
        return std::nullopt;
    // The damaged file's journal files go with it, or the new file would read them.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string beside = platform::to_native_path(path + suffix);
        platform::native_file::replace(beside, platform::to_native_path(aside + suffix));
    }
    return aside;
}

SiteHistory::SiteHistory(std::string utf8_path, std::string gbk_lock_path)
    : path_(std::move(utf8_path)), lock_path_(std::move(gbk_lock_path)) {}

// After the stop request, write_loop still writes whatever is queued, then checkpoints and
// returns, so join() waits for that work.
SiteHistory::~SiteHistory() {
    writer_.request_stop();
    changed_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

void SiteHistory::on_problem(std::function<void(const std::string&)> handler) {
    const std::lock_guard lock(problem_mutex_);
    problem_handler_ = std::move(handler);
}

void SiteHistory::report_problem(const std::string& reason) {
    // Under the lock, so that once on_problem(nullptr) returns the old handler is done.
    const std::lock_guard lock(problem_mutex_);
    // Only the first problem is ever reported; later ones are dropped.
    if (problem_told_)
        return;
    problem_told_ = true;
    if (problem_handler_)
        problem_handler_(reason);
}

// queued_ counts every job ever queued and is never lowered, so flush() can name a target.
void SiteHistory::enqueue(Job job) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        ++queued_;
    }
    changed_.notify_all();
}

void SiteHistory::record_row(const results::ResultRow& row, std::int64_t when_ms) {
    enqueue(jobs::Row{row, when_ms});
}

void SiteHistory::record_met_again(const std::string& site, std::int64_t when_ms) {
    enqueue(jobs::Touch{site, when_ms});
}

// The key is drawn under mutex_, so concurrent runs get different keys. Its RunBegin is queued
// after the key is drawn.
std::uint64_t SiteHistory::begin_run(const RunRecord& run) {
    std::uint64_t key = 0;
    {
        const std::lock_guard lock(mutex_);
        key = next_run_key_++;
    }
    enqueue(jobs::RunBegin{key, run});
    return key;
}

void SiteHistory::end_run(std::uint64_t key, const RunRecord& run) {
    enqueue(jobs::RunEnd{key, run});
}

void SiteHistory::keep_pace(const std::string& engine, std::chrono::milliseconds interval) {
    enqueue(jobs::Pace{engine, interval.count()});
}

void SiteHistory::record_check(const CheckRecord& check) {
    enqueue(jobs::Check{check});
}

// The site is bound as given, UTF-8 like the rest of a CheckRecord; known_before converts its GBK
// site instead.
std::optional<CheckRecord> SiteHistory::last_check(const std::string& site) {
    const std::lock_guard lock(read_mutex_);
    // After the first failed read, every later lookup answers nothing without touching the file.
    if (read_failed_)
        return std::nullopt;
    std::optional<CheckRecord> found;
    last_check_->bind(1, site);
    if (last_check_->step()) {
        CheckRecord check;
        check.site = site;
        check.status = std::string(last_check_->column_text(0));
        check.status_code = static_cast<int>(last_check_->column_int(1));
        check.final_url = std::string(last_check_->column_text(2));
        check.title = std::string(last_check_->column_text(3));
        check.program = std::string(last_check_->column_text(4));
        check.icp = std::string(last_check_->column_text(5));
        check.police = std::string(last_check_->column_text(6));
        check.response_ms = static_cast<int>(last_check_->column_int(7));
        check.checked_ms = last_check_->column_int(8);
        found = std::move(check);
    }
    // failed() is read before reset(), which would clear the statement's state.
    const bool failed = last_check_->failed();
    last_check_->reset();
    if (failed) {
        read_failed_ = true;
        report_problem(text::utf8_to_ansi(reader_->last_error()));
    }
    return found;
}

// True only when a row for the site has a first_seen earlier than before_ms.
bool SiteHistory::known_before(const std::string& site, std::int64_t before_ms) {
    const std::lock_guard lock(read_mutex_);
    if (read_failed_)
        return false;
    known_->bind(1, text::ansi_to_utf8(site)).bind(2, before_ms);
    const bool known = known_->step();
    const bool failed = known_->failed();
    known_->reset();
    if (failed) {
        read_failed_ = true;
        report_problem(text::utf8_to_ansi(reader_->last_error()));
    }
    return known;
}

// When the query cannot be prepared, the list comes back empty. Reads stop at the first step that
// returns no row.
std::vector<std::pair<std::string, std::chrono::milliseconds>> SiteHistory::learnt_paces() {
    std::vector<std::pair<std::string, std::chrono::milliseconds>> paces;
    const std::lock_guard lock(read_mutex_);
    const std::unique_ptr<Statement> query = reader_->prepare("SELECT engine, interval_ms FROM pace");
    while (query && query->step())
        paces.emplace_back(std::string(query->column_text(0)), std::chrono::milliseconds(query->column_int(1)));
    return paces;
}

// Waits only for jobs queued before the call. Raising flushing_ cuts the writer's gathering wait
// short. written_ also counts jobs from failed batches, so flush returns even after a failure.
// write_failed_ never resets, so after one failed batch every later flush returns false.
bool SiteHistory::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    ++flushing_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return written_ >= target; });
    --flushing_;
    return !write_failed_;
}

bool SiteHistory::clear() {
    enqueue(jobs::Clear{});
    return flush();
}

// For example, a job queued at time 0 is written at 250 ms, or earlier once 1000 jobs are waiting
// or a flush begins.
void SiteHistory::write_loop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Wakes for a job or for a stop request.
        changed_.wait(lock, stop, [&] { return !queue_.empty(); });
        if (queue_.empty()) {
            // Stopped with nothing left to write.
            lock.unlock();
            batch_writer_->checkpoint();
            return;
        }
        // Gather what comes soon after, unless someone waits or the program ends.
        changed_.wait_for(lock, stop, gather_time, [&] { return flushing_ > 0 || queue_.size() >= full_batch; });
        std::deque<Job> batch;
        // Takes the whole queue, which can be more than full_batch.
        batch.swap(queue_);
        lock.unlock();
        // mutex_ is free while writing, so queuing continues and the problem handler runs without
        // it.
        const bool ok = batch_writer_->write(batch);
        if (!ok)
            report_problem(batch_writer_->error());
        lock.lock();
        if (!ok)
            write_failed_ = true;
        // The count covers failed batches too, so flush() never waits on jobs that cannot be
        // written.
        written_ += batch.size();
        changed_.notify_all();
    }
}

} // namespace history

namespace history {

// Returns false when the connection, the transaction or either query cannot be had. It returns
// true when each stops early. Otherwise it returns true when neither pass failed.
bool SiteHistory::for_each_site(const std::function<bool(const SiteRecord&)>& each) {
    std::string error;
    int code = 0;
    const std::unique_ptr<Database> db = Database::open(path_, Database::Open::read_only, error, code);
    if (!db)
        return false;
    // Both tables are kept in the order of the site, so one pass over each, merged here,
    // pairs every site with its check; a join would look each site up among the checks.
    // One transaction, so both passes read the same state of the file.
    if (!db->execute("BEGIN"))
        return false;
    const std::unique_ptr<Statement> sites =
        db->prepare("SELECT site, domain, title, keyword, page, rank, engine, first_seen, last_seen, times "
                    "FROM sites ORDER BY site");
    const std::unique_ptr<Statement> checks =
        db->prepare("SELECT site, status, title, program, icp, status_code FROM checks ORDER BY site");
    if (!sites || !checks)
        return false;
    // Most texts are ASCII, the same in both encodings; a row's keyword is often the one
    // of the row before.
    const auto gbk_of = [](std::string_view utf8, std::string& out) {
        // A text that is all ASCII is copied as it is and skips the conversion.
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            out.assign(utf8);
        else
            out = text::utf8_to_ansi(utf8);
    };
    // One record is reused for every row. Each field is overwritten, the check is reset when the
    // site has none, and the GBK keyword stays from the row before when the UTF-8 keyword is the
    // same.
    SiteRecord record;
    std::string last_keyword_utf8;
    bool check_ahead = checks->step();
    while (sites->step()) {
        const std::string_view site = sites->column_text(0);
        // Keys compare as SQLite orders them: bytes, then length.
        while (check_ahead && checks->column_text(0) < site)
            check_ahead = checks->step();
        gbk_of(site, record.row.site_url);
        record.domain = sites->column_text(1);
        gbk_of(sites->column_text(2), record.row.title);
        if (const std::string_view keyword = sites->column_text(3); keyword != last_keyword_utf8) {
            last_keyword_utf8 = keyword;
            gbk_of(keyword, record.row.keyword);
        }
        record.row.page = static_cast<int>(sites->column_int(4));
        record.row.rank = static_cast<int>(sites->column_int(5));
        gbk_of(sites->column_text(6), record.row.engine);
        record.first_seen_ms = sites->column_int(7);
        record.last_seen_ms = sites->column_int(8);
        record.times = sites->column_int(9);
        if (check_ahead && checks->column_text(0) == site) {
            // An existing check is reused so that its strings keep their storage.
            results::CheckCells& check = record.check ? *record.check : record.check.emplace();
            gbk_of(checks->column_text(1), check.status);
            gbk_of(checks->column_text(2), check.title);
            gbk_of(checks->column_text(3), check.program);
            gbk_of(checks->column_text(4), check.icp);
            // Only a status code of exactly 200 counts as reachable.
            check.reachable = checks->column_int(5) == 200;
        } else {
            record.check.reset();
        }
        if (!each(record))
            return true;
    }
    return !sites->failed() && !checks->failed();
}

} // namespace history
