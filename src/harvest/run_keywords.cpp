/*
 * Harvests the keywords of a text one by one, one keyword per CRLF-separated line. Before each
 * keyword it takes a slot of a named semaphore, sized by the thread count, and the semaphore is
 * handed to the run and to each worker. The loop stops early when the window is gone or the tally
 * reports that requests ended. After it, the tally is finished, events are pumped for the
 * settings' end wait, and the semaphore and keyword list are released.
 */
#include "harvest/run_keywords.h"

#include <memory>
#include <thread>
#include <vector>

#include "harvest/run_tally.h"
#include "platform/event_pump.h"
#include "platform/memory_trim.h"
#include "platform/named_semaphore.h"
#include "text/gbk.h"

namespace harvest {

namespace {

const char* const WORK_SEMAPHORE_NAME = "work";

} // namespace

void run_keywords(const std::string& long_tail_text, const std::string& thread_count_text, KeywordRun& run,
                  RunWindow& window) {
    std::vector<std::string> keyword_list = text::split(long_tail_text, "\r\n");
    const int thread_count = text::leading_int(thread_count_text);
    // A thread count below 1 gives no semaphore: the run then has no slot limit.
    std::shared_ptr<platform::NamedSemaphore> semaphore =
        platform::NamedSemaphore::open(WORK_SEMAPHORE_NAME, thread_count, thread_count);
    run.work_semaphore.set(semaphore);
    RunTally tally(run.settings, &window);
    tally.start(static_cast<int>(keyword_list.size()));

    for (const std::string& keyword : keyword_list) {
        // The slot is taken before the window check, so that check must give it back.
        platform::take_slot(semaphore);
        if (!window.window_alive()) {
            platform::return_slot(semaphore);
            return; // nothing left to show results in
        }
        // The page count is read again for each keyword, so a change in the window applies from
        // the next keyword on.
        const int page_count = text::leading_number_truncated(window.pages_text());
        HarvestRun worker{run.run_state,   run.result_lock, semaphore,    window,
                          run.search_host, run.program_dir, run.settings, &tally,
                          run.user_rules};
        harvest_keyword(keyword, page_count, worker);
        // A keyword whose requests were stopped is not counted as done.
        if (!tally.requests_ended())
            tally.keyword_done();
        window.set_progress_maximum(text::leading_number_truncated(run.result_count.get()));
        if (tally.requests_ended())
            break; // stopped after a blocked page: the keywords left are not requested
        std::this_thread::yield();
        platform::trim_working_set();
        platform::pump_events();
    }
    tally.finish();
    // Events are pumped during this wait, so the window keeps handling messages until the run
    // returns.
    platform::wait_pumping(run.settings.end_wait_ms);
    semaphore.reset();
    // The swap frees the list's memory, not just its contents.
    std::vector<std::string>().swap(keyword_list);
}

} // namespace harvest
