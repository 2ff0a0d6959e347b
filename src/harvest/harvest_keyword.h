#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/named_semaphore.h"

namespace harvest {

// The result list as a worker sees it. The owner carries each call out on the UI
// thread and returns when it is done.
class ResultList {
public:
    virtual ~ResultList() = default;
    // Adds one row in one step on the UI thread: appends it with its 0-based insertion
    // index, the site and the title, sets result_count to the row count, shows the
    // progress bar full and writes the running status text.
    virtual void add_row(const std::string& site_url, const std::string& title) = 0;
};

// What one harvesting worker shares with its run.
struct HarvestRun {
    const std::atomic<int>& run_state;                        // 0 running, 1 paused, 2 stopped
    std::mutex& result_lock;                                  // held for a whole keyword
    std::shared_ptr<platform::NamedSemaphore> work_semaphore; // may be null: no slot limit
    ResultList& results;
    std::string search_host;             // "host" or "host:port"
    std::string program_dir;             // GBK path of the exclusion file's folder
};

// The mobile web-search host the tool was built for.
std::string default_search_host();

// Harvests the result pages of one long-tail keyword (GBK) into the result list.
// Before it returns it has left `result_lock` and returned one slot to the semaphore.
void harvest_keyword(const std::string& keyword, int page_count, HarvestRun& run);

} // namespace harvest
