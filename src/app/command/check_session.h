#pragma once

// A site check run by a command: the checks made on a thread of their own while this one
// tells the progress and watches for a stop, as `siteharvest check` and `harvest --check`
// show it.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command/harvest_command.h"
#include "history/site_history.h"
#include "site_check/site_checker.h"

namespace app::command {

struct CheckOutcome {
    std::vector<std::optional<site_check::SiteCheck>> checks; // by address; none where the stop came first
    std::size_t done = 0;
    std::size_t reachable = 0;
    std::size_t remembered = 0; // answered from the history
    bool stopped = false;
};

// "检测 i/N · 可访问 k" (UTF-8).
std::string check_progress_text(std::size_t done, std::size_t all, std::size_t reachable);

CheckOutcome run_check_session(const std::vector<std::string>& addresses, site_check::CheckSettings settings,
                               std::shared_ptr<history::SiteHistory> history, bool recheck, const CommandIo& io);

} // namespace app::command
