#pragma once

// One run: the long-tail keywords handed to the harvester one after another on the run's
// own thread, each after taking a slot of the semaphore "work".

#include <QSemaphore>

#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "harvest/entry_rules.h"
#include "harvest/result_list.h"
#include "harvest/run_context.h"
#include "harvest/run_report.h"
#include "harvest/run_state.h"
#include "harvest/session_pace.h"

namespace run {

// What a run asks of the one that started it. Writes are handed to the UI thread in
// order and return at once; once the run has ended for good they do nothing.
class RunHost : public harvest::ResultList, public harvest::ReportView {
public:
    void show_report(const harvest::RunReport&) override {}
    virtual std::string pages_text() = 0; // 编辑框2 as it reads now, read again before every keyword
    virtual void keyword_done() = 0;      // 进度条1's maximum becomes the row count
};

// One run, and what it shares with the other runs alive.
struct KeywordRun {
    std::string long_tail{};            // 编辑框1 as Search read it, CR LF lines
    std::shared_ptr<QSemaphore> work{}; // the semaphore "work"; null: no slot limit
    const harvest::SharedRunState& run_state;
    std::mutex& result_lock; // one for every run: the keywords of two runs never overlap
    harvest::RunContext context = {};
    std::shared_ptr<const harvest::UserRules> user_rules = {}; // read when Search was pressed
    harvest::SessionPace* pace = nullptr;                      // the pace of the program's session; null: the run's own
};

// Runs every keyword of the long-tail text, then waits settings.end_wait. A stop ends
// the run at its next step: no further request, row or wait.
void run_keywords(const KeywordRun& run, RunHost& host, const std::stop_token& stop);

} // namespace run
