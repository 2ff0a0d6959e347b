#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "harvest/entry_rules.h"
#include "platform/named_semaphore.h"
#include "results/result_row.h"

namespace harvest {

// The result list as a worker sees it. The owner carries each call out on the UI
// thread and returns when it is done.
class ResultList {
public:
    virtual ~ResultList() = default;
    // Adds one row in one step on the UI thread: appends it with its 0-based insertion
    // index as index_text (the worker leaves that field empty), sets result_count to
    // the row count, shows the progress bar full and writes the running status text.
    virtual void add_row(const results::ResultRow& row) = 0;
};

// The waits of a run. The program keeps these; tests shorten them.
struct RunSettings {
    double row_pause_ms = 1000; // after each added row
    double end_wait_ms = 5000;  // after the last keyword of a run
    // The pause before the next request after a blocked page: the first, doubling with
    // each further blocked page until a page with entries, up to the longest.
    double first_back_off_ms = 300000;
    double longest_back_off_ms = 3600000;
};

class RunTally;

// What one harvesting worker shares with its run.
struct HarvestRun {
    const std::atomic<int>& run_state;                        // 0 running, 1 paused, 2 stopped
    std::mutex& result_lock;                                  // held for a whole keyword
    std::shared_ptr<platform::NamedSemaphore> work_semaphore; // may be null: no slot limit
    ResultList& results;
    std::string search_host; // "host" or "host:port"
    std::string program_dir; // GBK path of the exclusion file's folder
    RunSettings settings = {};
    RunTally* tally = nullptr; // the run's page counts and back-off; null: the keyword's own
    std::shared_ptr<const UserRules> user_rules = {}; // the rules file's, read when Search was pressed
};

// The mobile web-search host the tool was built for.
std::string default_search_host();

// Harvests the result pages of one long-tail keyword (GBK) into the result list.
// Before it returns it has left `result_lock` and returned one slot to the semaphore.
void harvest_keyword(const std::string& keyword, int page_count, HarvestRun& run);

} // namespace harvest
