#pragma once

// A site check that remembers: a site checked in the last 7 days takes that check from
// the history instead of being fetched again (unless asked to check again), and every
// site fetched keeps its check in the history. Runs on the calling thread; stop() from
// any other ends it at once.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/site_history.h"
#include "results/check_columns.h"
#include "site_check/site_checker.h"

namespace run {

// How long a check stands before the site is fetched again.
inline constexpr std::chrono::hours CHECK_KEPT_FOR{24 * 7};

// What the result list and the exports show of a check (GBK).
results::CheckCells check_cells(const site_check::SiteCheck& check);

class CheckRun {
public:
    // `history` may be null: every site is then fetched and nothing kept.
    CheckRun(site_check::CheckSettings settings, std::shared_ptr<history::SiteHistory> history, bool recheck);

    // Calls `on_check` for every address, first for those the history answers, then as
    // each fetch ends; `remembered` says the check came from the history.
    void run(const std::vector<std::string>& addresses,
             const std::function<void(std::size_t index, site_check::SiteCheck check, bool remembered)>& on_check);
    void stop() { checker_.stop(); }

private:
    site_check::SiteChecker checker_;
    std::shared_ptr<history::SiteHistory> history_;
    const bool recheck_;
};

} // namespace run
