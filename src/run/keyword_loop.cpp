#include "run/keyword_loop.h"

#include <thread>
#include <vector>

#include "harvest/harvest_keyword.h"
#include "harvest/run_pace.h"
#include "harvest/run_tally.h"
#include "platform/memory_trim.h"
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

// Every keyword in turn. False when the run was ended for good on the way.
bool harvest_keywords(const std::vector<std::string>& keyword_list, const KeywordRun& run, RunHost& host,
                      harvest::RunTally& tally, const std::stop_token& stop) {
    // The run counts as making requests while this lives: not in its wait at the end.
    harvest::RunPace pace(run.context.settings, run.pace, &tally);
    tally.start(static_cast<int>(keyword_list.size()));
    for (const std::string& keyword : keyword_list) {
        // The harvester leaves the result lock before the slot goes back.
        const Slot slot(run.work.get());
        if (stop.stop_requested())
            return false;
        const int page_count = text::leading_number_truncated(host.pages_text());
        const harvest::HarvestRun worker{.run_state = run.run_state,
                                         .result_lock = run.result_lock,
                                         .results = host,
                                         .context = run.context,
                                         .tally = &tally,
                                         .user_rules = run.user_rules,
                                         .stop = stop,
                                         .pace = &pace};
        harvest::harvest_keyword(keyword, page_count, worker);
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

} // namespace

void run_keywords(const KeywordRun& run, RunHost& host, const std::stop_token& stop) {
    const std::vector<std::string> keyword_list = text::split(run.long_tail, "\r\n");
    harvest::RunTally tally(&host);
    if (!harvest_keywords(keyword_list, run, host, tally, stop))
        return;
    tally.finish();
    run.run_state.wait(run.context.settings.end_wait, stop);
}

} // namespace run
