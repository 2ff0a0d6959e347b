#include "app/run_control.h"

#include <QPlainTextEdit>

#include <exception>
#include <system_error>
#include <thread>

#include "app/box_text.h"
#include "app/main_window.h"
#include "app/search_rules.h"
#include "app/ui_texts.h"
#include "app/window_link.h"
#include "harvest/run_keywords.h"

namespace app {

namespace {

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
    // A rules file that cannot be used stops Search before anything changes.
    std::optional<std::shared_ptr<const harvest::UserRules>> rules =
        read_search_rules(&window, window.config().program_dir);
    if (!rules)
        return;
    window.set_command_buttons(false, true, true, false);
    if (box_text(window.long_tail_box()).empty())
        return;
    SessionState& state = window.state();
    state.run_state = 0;

    DispatcherSetup setup{window.shared_state(),        &window,
                          window.config().search_host,  window.config().program_dir,
                          window.config().run_settings, std::move(*rules)};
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
    harvest::KeywordRun run{state.run_state,   state.result_lock, state.result_count, state.work_semaphore,
                            setup.search_host, setup.program_dir, setup.settings,     setup.user_rules};
    harvest::run_keywords(window.long_tail_text(), window.thread_count_text(), run, window);
}

} // namespace app
