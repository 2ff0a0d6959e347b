#pragma once

// One run's link to the history across runs: the run's record, its rows, its paces, and
// the only-new filter, which leaves out a site first met before the run began.

#include <cstdint>
#include <memory>
#include <string>

#include "harvest/run_report.h"
#include "harvest/session_pace.h"
#include "harvest/site_memory.h"
#include "history/site_history.h"

namespace run {

class RunMemory : public harvest::SiteMemory {
public:
    // Begins the run's record.
    RunMemory(std::shared_ptr<history::SiteHistory> history, bool only_new, history::RunRecord asked);

    bool found_earlier(const std::string& site) override;
    void row_listed(const results::ResultRow& row) override;

    // The engine's pace as it stands, kept for the next program start.
    void keep_pace(const std::string& short_name, const harvest::SessionPace& pace);
    // Completes the run's record with its report.
    void run_ended(const harvest::RunReport& report);

private:
    const std::shared_ptr<history::SiteHistory> history_;
    const bool only_new_;
    history::RunRecord record_;
    std::uint64_t key_ = 0;
};

} // namespace run
