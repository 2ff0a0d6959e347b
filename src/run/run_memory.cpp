/*
 * Passes one run's events to the shared site history. The constructor stamps the start time and
 * opens the run's record, keeping the key that run_ended later uses to close that same record;
 * history_ is dereferenced in every method, so it must not be null.
 */
#include "run/run_memory.h"

#include <chrono>

namespace run {

RunMemory::RunMemory(std::shared_ptr<history::SiteHistory> history, bool only_new, history::RunRecord asked)
    : history_(std::move(history)), only_new_(only_new), record_(std::move(asked)) {
    record_.started_ms = history::now_ms();
    key_ = history_->begin_run(record_);
}

bool RunMemory::found_earlier(const std::string& site) {
    // With only_new off nothing is left out and no second meeting is recorded; the cutoff is this
    // run's own start time.
    if (!only_new_ || !history_->known_before(site, record_.started_ms))
        return false;
    // Met again, though not listed: the history's last meeting and count say so.
    history_->record_met_again(site, history::now_ms());
    return true;
}

void RunMemory::row_listed(const results::ResultRow& row) {
    history_->record_row(row, history::now_ms());
}

void RunMemory::keep_pace(const std::string& short_name, const harvest::SessionPace& pace) {
    const harvest::Millis interval = pace.interval();
    // A zero or negative interval is never kept.
    if (interval > harvest::Millis(0))
        history_->keep_pace(short_name, std::chrono::duration_cast<std::chrono::milliseconds>(interval));
}

void RunMemory::run_ended(const harvest::RunReport& report) {
    record_.ended_ms = history::now_ms();
    record_.counts = report;
    history_->end_run(key_, record_);
}

} // namespace run
