#pragma once

// One run: the long-tail keywords handed to the harvester one after another on the run's
// own thread, each after taking a slot of the semaphore "work".

#include <QSemaphore>

#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "engines/engine_profile.h"
#include "harvest/entry_rules.h"
#include "harvest/page_source.h"
#include "harvest/result_list.h"
#include "harvest/run_context.h"
#include "harvest/run_report.h"
#include "harvest/run_state.h"
#include "harvest/session_pace.h"
#include "history/site_history.h"

namespace run {

// What a run asks of the one that started it. Writes are handed to the UI thread in
// order and return at once; once the run has ended for good they do nothing.
class RunHost : public harvest::ResultList, public harvest::ReportView {
public:
    void show_report(const harvest::RunReport&) override {}
    virtual std::string pages_text() = 0; // 编辑框2 as it reads now, read again before every keyword
    virtual void keyword_done() = 0;      // 进度条1's maximum becomes the row count
};

// One engine a run asks, and what it shares with the other runs asking that engine.
struct EngineLane {
    harvest::PageSource source{};
    std::string service{};                // where its pages are
    std::string name{};                   // GBK, as the report and the rows name it
    std::string short_name{};             // as rules name it beside its Chinese name
    bool default_engine = false;          // its rows name no engine, and rules naming none apply to it
    std::mutex* result_lock = nullptr;    // held for a whole keyword on this engine
    harvest::SessionPace* pace = nullptr; // this engine's learnt pace
};

// One run, and what it shares with the other runs alive.
struct KeywordRun {
    std::string long_tail{};            // 编辑框1 as Search read it, CR LF lines
    std::shared_ptr<QSemaphore> work{}; // the semaphore "work"; null: no slot limit
    const harvest::SharedRunState& run_state;
    harvest::RunContext context = {};
    std::shared_ptr<const harvest::UserRules> user_rules = {}; // read when Search was pressed
    // The engines asked (at least one), beside each other, each on a thread of its own
    // with its own pace, result lock and tally; a site is listed once per keyword, by
    // whichever engine found it first.
    std::vector<EngineLane> engines{};
    // The history across runs, which records the run; null: none. With only_new, a site
    // first met before the run began is left out.
    std::shared_ptr<history::SiteHistory> history{};
    bool only_new = false;
};

// The lane of `engine` at `service` (its built-in address when empty), sharing `result_lock`
// and `pace` (null: each run's own) with the other runs asking it.
EngineLane engine_lane(const engines::EngineProfile& engine, std::string service, std::mutex& result_lock,
                       harvest::SessionPace* pace);

// Runs every keyword of the long-tail text, then waits settings.end_wait. A stop ends
// the run at its next step: no further request, row or wait.
void run_keywords(const KeywordRun& run, RunHost& host, const std::stop_token& stop);

} // namespace run
