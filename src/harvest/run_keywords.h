#pragma once

// One harvesting run: the long-tail keywords handed to the worker one after another,
// each after taking a slot of the semaphore "work".

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "harvest/harvest_keyword.h"
#include "harvest/run_report.h"
#include "harvest/run_shared.h"

namespace harvest {

// The window as a run sees it. The owner carries each call out on the UI thread; once
// the window is gone reads give empty texts and writes do nothing.
class RunWindow : public ResultList, public ReportView {
public:
    void show_report(const RunReport&) override {}
    virtual bool window_alive() = 0;
    virtual std::string pages_text() = 0;               // 编辑框2, read again before every keyword
    virtual void set_progress_maximum(int maximum) = 0; // 进度条1
};

// What a run shares with the other runs of the process.
struct KeywordRun {
    const std::atomic<int>& run_state; // 0 running, 1 paused, 2 stopped
    std::mutex& result_lock;           // one for the life of the process
    const ResultCount& result_count;
    SemaphoreRef& work_semaphore; // set to this run's semaphore
    std::string search_host;
    std::string program_dir;
    RunSettings settings = {};
    std::shared_ptr<const UserRules> user_rules = {};
};

// Runs every keyword of `long_tail_text` (CR LF lines, as 编辑框1 reads) with at most
// as many workers holding a slot as `thread_count_text` says (none below 1: no limit),
// then waits settings.end_wait_ms. A run whose window is gone ends at the next keyword.
void run_keywords(const std::string& long_tail_text, const std::string& thread_count_text, KeywordRun& run,
                  RunWindow& window);

} // namespace harvest
