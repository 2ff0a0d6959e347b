#include "run/keyword_loop.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "harvest/harvest_keyword.h"
#include "harvest/run_pace.h"
#include "harvest/run_tally.h"
#include "platform/memory_trim.h"
#include "run/engine_reports.h"
#include "run/run_memory.h"
#include "run/run_texts.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace run {

namespace {

// One slot of "work" for one keyword, given back however the keyword ends.
class Slot {
public:
    explicit Slot(QSemaphore* work) : work_(work) {
        if (work_)
            work_->acquire();
    }
    ~Slot() {
        if (work_)
            work_->release();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    QSemaphore* work_;
};

// The engine one thread of a run asks.
struct Asked {
    const EngineLane& lane;
    harvest::KeywordSites* sites = nullptr;
    RunMemory* memory = nullptr;
};

// The run's host, remembering the last report it was shown: the history's record of the
// run ends with it.
class ReportKeeper : public RunHost {
public:
    explicit ReportKeeper(RunHost& host) : host_(host) {}
    void add_row(const results::ResultRow& row) override { host_.add_row(row); }
    void show_report(const harvest::RunReport& report) override {
        {
            const std::lock_guard lock(mutex_);
            last_ = report;
        }
        host_.show_report(report);
    }
    std::string pages_text() override { return host_.pages_text(); }
    void keyword_done() override { host_.keyword_done(); }
    harvest::RunReport last() {
        const std::lock_guard lock(mutex_);
        return last_;
    }

private:
    RunHost& host_;
    std::mutex mutex_;
    harvest::RunReport last_;
};

// Every keyword in turn. False when the run was ended for good on the way.
bool harvest_keywords(const std::vector<std::string>& keyword_list, const KeywordRun& run, const Asked& asked,
                      RunHost& host, harvest::RunTally& tally, const std::stop_token& stop) {
    // The run counts as making requests while this lives: not in its wait at the end.
    const EngineLane& lane = asked.lane;
    harvest::RunPace pace(run.context.settings, lane.pace, &tally);
    const std::shared_ptr<const harvest::UserRules> rules =
        harvest::rules_for_engine(run.user_rules, lane.short_name, lane.name, lane.default_engine);
    tally.set_only_new(run.only_new && asked.memory);
    tally.set_engine(lane.name);
    tally.start(static_cast<int>(keyword_list.size()));
    for (const std::string& keyword : keyword_list) {
        // The harvester leaves the result lock before the slot goes back.
        const Slot slot(run.work.get());
        if (stop.stop_requested())
            return false;
        const int page_count = text::leading_number_truncated(host.pages_text());
        const harvest::HarvestRun worker{.run_state = run.run_state,
                                         .result_lock = *lane.result_lock,
                                         .results = host,
                                         .context = run.context,
                                         .tally = &tally,
                                         .user_rules = rules,
                                         .stop = stop,
                                         .pace = &pace,
                                         .source = lane.source,
                                         .service = lane.service,
                                         .engine = lane.default_engine ? std::string() : lane.name,
                                         .sites = asked.sites,
                                         .memory = asked.memory};
        harvest::harvest_keyword(keyword, page_count, worker);
        if (asked.memory && lane.pace)
            asked.memory->keep_pace(lane.short_name, *lane.pace);
        if (stop.stop_requested())
            return false;
        if (!pace.requests_ended())
            tally.keyword_done();
        host.keyword_done();
        if (pace.requests_ended())
            break; // stopped during a wait: the keywords left are not requested
        std::this_thread::yield();
        platform::trim_working_set();
    }
    return true;
}

// Every engine of the run on a thread of its own, all through the same keywords. False
// when the run was ended for good on the way.
bool harvest_on_engines(const std::vector<std::string>& keyword_list, const KeywordRun& run, RunHost& host,
                        RunMemory* memory, const std::stop_token& stop) {
    std::vector<std::string> names;
    for (const EngineLane& lane : run.engines)
        names.push_back(lane.name);
    EngineReports reports(host, names);
    harvest::KeywordSites sites;
    std::atomic<bool> ended{false};
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < run.engines.size(); ++i) {
            threads.emplace_back([&, i] {
                try {
                    harvest::RunTally tally(&reports.engine_view(i));
                    const Asked asked{.lane = run.engines[i], .sites = &sites, .memory = memory};
                    if (harvest_keywords(keyword_list, run, asked, host, tally, stop))
                        tally.finish();
                    else
                        ended = true;
                } catch (const std::exception&) {
                    // An engine that cannot go on (out of memory) ends; the others go on.
                }
            });
        }
    } // every engine's thread joined
    return !ended && !stop.stop_requested();
}

// The run without its history's record.
void harvest_run(const std::vector<std::string>& keyword_list, const KeywordRun& run, RunHost& host, RunMemory* memory,
                 const std::stop_token& stop) {
    if (run.engines.empty())
        return;
    if (run.engines.size() > 1) {
        if (!harvest_on_engines(keyword_list, run, host, memory, stop))
            return;
    } else {
        harvest::RunTally tally(&host);
        const Asked asked{.lane = run.engines.front(), .memory = memory};
        if (!harvest_keywords(keyword_list, run, asked, host, tally, stop))
            return;
        tally.finish();
    }
    run.run_state.wait(run.context.settings.end_wait, stop);
}

// What the run was asked, as its record in the history keeps it.
history::RunRecord asked_of(const KeywordRun& run, RunHost& host) {
    history::RunRecord asked{.keywords = run.long_tail, .pages = text::leading_number_truncated(host.pages_text())};
    for (const EngineLane& lane : run.engines) {
        if (!asked.engines.empty())
            asked.engines += run_texts::engine_separator();
        asked.engines += lane.name;
    }
    return asked;
}

} // namespace

EngineLane engine_lane(const engines::EngineProfile& engine, std::string service, std::mutex& result_lock,
                       harvest::SessionPace* pace) {
    return {.source = engine.page_source(),
            .service = service.empty() ? engine.search_service : std::move(service),
            .name = text::utf8_to_ansi(engine.name_utf8),
            .short_name = std::string(engine.short_name),
            .default_engine = engine.default_engine,
            .result_lock = &result_lock,
            .pace = pace};
}

void run_keywords(const KeywordRun& run, RunHost& host, const std::stop_token& stop) {
    const std::vector<std::string> keyword_list = text::split(run.long_tail, "\r\n");
    if (!run.history) {
        harvest_run(keyword_list, run, host, nullptr, stop);
        return;
    }
    RunMemory memory(run.history, run.only_new, asked_of(run, host));
    ReportKeeper keeper(host);
    harvest_run(keyword_list, run, keeper, &memory, stop);
    memory.run_ended(keeper.last());
}

} // namespace run
