/*
 * Runs site checks through a SiteChecker with the history in between: before a site is fetched, a
 * check recorded within CHECK_KEPT_FOR is handed back instead, and every fetched check with a site
 * is recorded. Converting between SiteCheck and the history's CheckRecord goes both ways. The
 * record keeps no address, so a remembered check takes its address from the input list.
 */
#include "run/check_run.h"

#include "text/code_page.h"

namespace run {

namespace {

site_check::SiteCheck from_record(const std::string& address, history::CheckRecord record) {
    site_check::SiteCheck check;
    check.address = address;
    check.site = std::move(record.site);
    check.status_code = record.status_code;
    check.status = std::move(record.status);
    check.final_url = std::move(record.final_url);
    check.title = std::move(record.title);
    check.program = std::move(record.program);
    check.icp = std::move(record.icp);
    check.police = std::move(record.police);
    check.response_ms = record.response_ms;
    check.checked_at_ms = record.checked_ms;
    return check;
}

history::CheckRecord to_record(const site_check::SiteCheck& check) {
    return {.site = check.site,
            .status = check.status,
            .status_code = check.status_code,
            .final_url = check.final_url,
            .title = check.title,
            .program = check.program,
            .icp = check.icp,
            .police = check.police,
            .response_ms = check.response_ms,
            .checked_ms = check.checked_at_ms};
}

} // namespace

results::CheckCells check_cells(const site_check::SiteCheck& check) {
    return {.status = text::utf8_to_ansi(check.status),
            .title = text::utf8_to_ansi(check.title),
            .program = text::utf8_to_ansi(check.program),
            .icp = text::utf8_to_ansi(check.icp),
            .reachable = check.reachable()};
}

CheckRun::CheckRun(site_check::CheckSettings settings, std::shared_ptr<history::SiteHistory> history, bool recheck)
    : checker_(settings), history_(std::move(history)), recheck_(recheck) {}

void CheckRun::run(const std::vector<std::string>& addresses,
                   const std::function<void(std::size_t, site_check::SiteCheck, bool)>& on_check) {
    // Example: with now_ms at 1,000,000,000 and seven days being 604,800,000 ms, kept_since is
    // 395,200,000; older records are fetched again.
    const std::int64_t kept_since =
        history::now_ms() - std::chrono::duration_cast<std::chrono::milliseconds>(CHECK_KEPT_FOR).count();
    checker_.run(
        addresses,
        [&](std::size_t index, site_check::SiteCheck check) {
            // A check with an empty site is still passed on but not recorded.
            if (history_ && !check.site.empty())
                history_->record_check(to_record(check));
            on_check(index, std::move(check), false);
        },
        [&](std::size_t index, const std::string& site) {
            // Returns true to have the site fetched and false when the history's check stands in;
            // recheck or no history always fetches.
            if (recheck_ || !history_)
                return true;
            std::optional<history::CheckRecord> last = history_->last_check(site);
            // A record checked exactly at kept_since still counts.
            if (!last || last->checked_ms < kept_since)
                return true;
            on_check(index, from_record(addresses[index], std::move(*last)), true);
            return false;
        });
}

} // namespace run
