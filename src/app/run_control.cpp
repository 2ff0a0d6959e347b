#include "app/run_control.h"

#include <QPlainTextEdit>

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "app/box_text.h"
#include "app/main_window.h"
#include "app/ui_texts.h"
#include "app/window_link.h"
#include "harvest/harvest_keyword.h"
#include "platform/event_pump.h"
#include "platform/named_semaphore.h"
#include "platform/shell.h"
#include "text/gbk.h"

namespace app {

namespace {

constexpr double RUN_END_WAIT_MS = 5000;
const char* const WORK_SEMAPHORE_NAME = "work";

// Counts a dispatcher as live from before its thread starts until its very last step.
class LiveDispatcher {
public:
    explicit LiveDispatcher(std::shared_ptr<SessionState> state) : state_(std::move(state)) {}
    ~LiveDispatcher() { state_->live_dispatchers.fetch_sub(1); }
    LiveDispatcher(const LiveDispatcher&) = delete;
    LiveDispatcher& operator=(const LiveDispatcher&) = delete;

private:
    std::shared_ptr<SessionState> state_;
};

} // namespace

std::string paused_status(const std::string& result_count) {
    return ui_texts::status_paused() + result_count + ui_texts::count_suffix();
}

std::string stopped_status(const std::string& result_count) {
    return ui_texts::status_stopped() + result_count + ui_texts::count_suffix();
}

void start_search(MainWindow& window) {
    window.set_command_buttons(false, true, true, false);
    if (box_text(window.long_tail_box()).empty())
        return;
    SessionState& state = window.state();
    state.run_state = 0;

    DispatcherSetup setup{window.shared_state(), &window, window.config().search_host, window.config().program_dir};
    state.live_dispatchers.fetch_add(1);
    try {
        // Nobody waits for a dispatcher: it owns what it uses and ends by itself.
        std::thread([setup = std::move(setup)] {
            const LiveDispatcher live(setup.state);
            try {
                run_dispatcher(setup);
            } catch (const std::exception&) {
                // A run that cannot go on (out of memory) just ends; the tool stays usable.
            }
        }).detach();
    } catch (const std::system_error&) {
        state.live_dispatchers.fetch_sub(1); // no thread: no run
    }
}

void pause_search(MainWindow& window) {
    window.set_command_buttons(true, false, true, true);
    window.state().run_state = 1;
    window.set_status(paused_status(window.state().result_count.get()));
}

void stop_search(MainWindow& window) {
    window.set_command_buttons(true, false, false, true);
    window.state().run_state = 2;
    window.set_status(stopped_status(window.state().result_count.get()));
}

void run_dispatcher(const DispatcherSetup& setup) {
    SessionState& state = *setup.state;
    WindowLink window(setup.window, setup.state);

    std::vector<std::string> keyword_list = text::split(window.long_tail_text(), "\r\n");
    const int thread_count = text::leading_int(window.thread_count_text());
    // A thread count below 1 gives no semaphore: the run then has no slot limit.
    std::shared_ptr<platform::NamedSemaphore> semaphore =
        platform::NamedSemaphore::open(WORK_SEMAPHORE_NAME, thread_count, thread_count);
    state.work_semaphore.set(semaphore);

    for (const std::string& keyword : keyword_list) {
        platform::take_slot(semaphore);
        if (!window.window_alive()) {
            platform::return_slot(semaphore);
            return; // nothing left to show results in
        }
        const int page_count = text::leading_number_truncated(window.pages_text());
        harvest::HarvestRun run{state.run_state, state.result_lock, semaphore,
                                window,          setup.search_host, setup.program_dir};
        harvest::harvest_keyword(keyword, page_count, run);
        window.set_progress_maximum(text::leading_number_truncated(state.result_count.get()));
        std::this_thread::yield();
        platform::trim_working_set();
        platform::pump_events();
    }
    platform::wait_pumping(RUN_END_WAIT_MS);
    semaphore.reset();
    std::vector<std::string>().swap(keyword_list);
}

} // namespace app
