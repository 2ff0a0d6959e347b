#include "run/keyword_loop.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "engines/engine_list.h"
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

// The engine one thread of a run asks: today's engine as the run names it, or a lane.
struct Asked {
    const EngineLane* lane = nullptr; // null: today's engine
    std::mutex& result_lock;
    harvest::SessionPace* pace;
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
    harvest::RunPace pace(run.context.settings, asked.pace, &tally);
    const bool todays = !asked.lane || asked.lane->todays_engine;
    const engines::EngineProfile& todays_engine = engines::baidu_engine();
    const std::shared_ptr<const harvest::UserRules> rules =
        asked.lane ? harvest::rules_for_engine(run.user_rules, asked.lane->short_name, asked.lane->name, todays)
                   : harvest::rules_for_engine(run.user_rules, todays_engine.short_name,
                                               text::utf8_to_ansi(todays_engine.name_utf8), true);
    const std::string short_name = asked.lane ? asked.lane->short_name : std::string(todays_engine.short_name);
    tally.set_only_new(run.only_new && asked.memory);
    tally.set_engine(asked.lane ? asked.lane->name : text::utf8_to_ansi(todays_engine.name_utf8));
    tally.start(static_cast<int>(keyword_list.size()));
    for (const std::string& keyword : keyword_list) {
        // The harvester leaves the result lock before the slot goes back.
        const Slot slot(run.work.get());
        if (stop.stop_requested())
            return false;
        const int page_count = text::leading_number_truncated(host.pages_text());
        const harvest::HarvestRun worker{.run_state = run.run_state,
                                         .result_lock = asked.result_lock,
                                         .results = host,
                                         .context = run.context,
                                         .tally = &tally,
                                         .user_rules = rules,
                                         .stop = stop,
                                         .pace = &pace,
                                         .source = asked.lane ? &asked.lane->source : nullptr,
                                         .service = asked.lane ? asked.lane->service : std::string(),
                                         .engine = todays ? std::string() : asked.lane->name,
                                         .sites = asked.sites,
                                         .memory = asked.memory};
        harvest::harvest_keyword(keyword, page_count, worker);
        if (asked.memory && asked.pace)
            asked.memory->keep_pace(short_name, *asked.pace);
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
                    const EngineLane& lane = run.engines[i];
                    harvest::RunTally tally(&reports.engine_view(i));
                    const Asked asked{.lane = &lane,
                                      .result_lock = *lane.result_lock,
                                      .pace = lane.pace,
                                      .sites = &sites,
                                      .memory = memory};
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
    if (run.engines.size() > 1) {
        if (!harvest_on_engines(keyword_list, run, host, memory, stop))
            return;
    } else {
        harvest::RunTally tally(&host);
        const Asked asked{.lane = run.engines.empty() ? nullptr : &run.engines.front(),
                          .result_lock = run.engines.empty() ? run.result_lock : *run.engines.front().result_lock,
                          .pace = run.engines.empty() ? run.pace : run.engines.front().pace,
                          .memory = memory};
        if (!harvest_keywords(keyword_list, run, asked, host, tally, stop))
            return;
        tally.finish();
    }
    run.run_state.wait(run.context.settings.end_wait, stop);
}

// What the run was asked, as its record in the history keeps it.
history::RunRecord asked_of(const KeywordRun& run, RunHost& host) {
    history::RunRecord asked{.keywords = run.long_tail, .pages = text::leading_number_truncated(host.pages_text())};
    if (run.engines.empty())
        asked.engines = text::utf8_to_ansi(engines::baidu_engine().name_utf8);
    for (const EngineLane& lane : run.engines) {
        if (!asked.engines.empty())
            asked.engines += run_texts::engine_separator();
        asked.engines += lane.name;
    }
    return asked;
}

} // namespace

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
