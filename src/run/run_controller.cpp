#include "run/run_controller.h"

#include <QSemaphore>

#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>

#include "engines/engine_list.h"
#include "platform/ui_hand_over.h"
#include "run/keyword_loop.h"
#include "run/result_rows.h"
#include "run/run_texts.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace run {

// A run's way back to its controller: each call is queued for the UI thread, in order, and
// the run goes on at once. A call still queued when the run was ended (on the UI thread)
// is not made; one queued when the controller goes is let go of unrun.
class RunController::Link : public RunHost {
public:
    Link(RunController& controller, std::stop_token stop) : controller_(controller), stop_(std::move(stop)) {}

    void add_row(const results::ResultRow& row) override {
        on_ui_thread([controller = &controller_, row] { controller->list_row(row); });
    }
    void show_report(const harvest::RunReport& report) override {
        on_ui_thread([controller = &controller_, report] { emit controller->report_changed(report); });
    }
    std::string pages_text() override { return controller_.pages_text(); }
    void keyword_done() override {
        on_ui_thread([controller = &controller_] { controller->keyword_done(); });
    }

private:
    void on_ui_thread(std::function<void()> work) {
        if (stop_.stop_requested())
            return;
        platform::post_call(controller_.receiver_.get(), [stop = stop_, work = std::move(work)] {
            if (!stop.stop_requested())
                work();
        });
    }

    RunController& controller_;
    const std::stop_token stop_;
};

RunController::RunController(harvest::RunContext context, ResultRows& rows, QObject* parent)
    : QObject(parent), context_(std::move(context)), rows_(rows), receiver_(std::make_unique<QObject>()) {}

RunController::~RunController() {
    // No run waits for this thread, so each ends at its next step; calls it queued die
    // with the receiver afterwards.
    end_runs();
    for (auto& run : runs_)
        run->thread.join();
}

void RunController::search(SearchRequest request) {
    set_buttons({.search = false, .pause = true, .stop = true, .save = false});
    if (request.long_tail.empty())
        return;
    run_state_.set(harvest::RunState::running);
    reap_ended_runs();

    // A thread count below 1 gives no semaphore: the run then has no slot limit.
    const int thread_count = text::leading_int(request.thread_count);
    std::shared_ptr<QSemaphore> work = work_.lock();
    if (!work && thread_count >= 1)
        work = std::make_shared<QSemaphore>(thread_count);
    if (work)
        work_ = work;

    KeywordRun keyword_run{.long_tail = std::move(request.long_tail),
                           .work = std::move(work),
                           .run_state = run_state_,
                           .context = context_,
                           .user_rules = std::move(request.user_rules),
                           .engines = lanes_for(request.engines),
                           .history = history_,
                           .only_new = request.only_new};
    auto run = std::make_unique<Run>();
    try {
        run->thread = std::jthread([this, ended = run.get(), keyword_run = std::move(keyword_run),
                                    pace_restore = pace_restore_](std::stop_token stop) mutable {
                if (pace_restore)
                    std::call_once(pace_restore->once, [&pace_restore] { pace_restore->restore(); });
                {
                    // Let go of (the semaphore "work" among them) before the last call.
                    const KeywordRun this_run = std::move(keyword_run);
                    Link link(*this, stop);
                    try {
                        run_keywords(this_run, link, stop);
                    } catch (const std::exception&) {
                        // A run that cannot go on (out of memory) just ends; the tool stays usable.
                    }
                }
                // The run's last call: once the UI thread has made it, it has made every
                // other call of the run.
                platform::post_call(receiver_.get(), [this, ended] {
                    ended->finished = true;
                    if (live_runs() == 0)
                        emit runs_ended();
                });
            });
    } catch (const std::system_error&) {
        return; // no thread: no run
    }
    runs_.push_back(std::move(run));
}

std::vector<EngineLane> RunController::lanes_for(std::vector<const engines::EngineProfile*> chosen) {
    if (chosen.empty())
        chosen.push_back(engines::all_engines().front());
    std::vector<EngineLane> lanes;
    for (const engines::EngineProfile* engine : chosen) {
        const auto moved = context_.engine_services.find(engine->short_name);
        EngineShare& share = engine_share(engine->short_name);
        lanes.push_back(engine_lane(*engine, moved != context_.engine_services.end() ? moved->second : std::string(),
                                    share.result_lock, &share.pace));
    }
    return lanes;
}

RunController::EngineShare& RunController::engine_share(std::string_view short_name) {
    // By the profile's own name, which lives as long as the program.
    const engines::EngineProfile* engine = engines::find_engine(short_name);
    std::unique_ptr<EngineShare>& share = engine_shares_[engine->short_name];
    if (!share)
        share = std::make_unique<EngineShare>(context_.settings);
    return *share;
}

void RunController::set_history(std::shared_ptr<history::SiteHistory> history) {
    history_ = std::move(history);
    pace_restore_.reset();
    if (!history_)
        return;
    pace_restore_ = std::make_shared<PaceRestore>();
    pace_restore_->history = history_;
    // The shares live as long as the controller, which outlives its runs.
    for (const engines::EngineProfile* engine : engines::all_engines())
        pace_restore_->paces.emplace(engine->short_name, &engine_share(engine->short_name).pace);
}

void RunController::PaceRestore::restore() {
    for (const auto& [short_name, interval] : history->learnt_paces()) {
        const auto pace = paces.find(short_name);
        if (pace != paces.end()) // else an engine this program does not know
            pace->second->restore(interval);
    }
}

void RunController::pause() {
    set_buttons({.search = true, .pause = false, .stop = true, .save = true});
    run_state_.set(harvest::RunState::paused);
    set_status(run_texts::status_paused() + result_count_ + run_texts::count_suffix());
}

void RunController::stop() {
    set_buttons({.search = true, .pause = false, .stop = false, .save = true});
    run_state_.set(harvest::RunState::stopped);
    set_status(run_texts::status_stopped() + result_count_ + run_texts::count_suffix());
}

void RunController::end_runs() {
    for (auto& run : runs_)
        run->thread.request_stop();
}

void RunController::set_pages_text(std::string gbk) {
    std::lock_guard guard(pages_mutex_);
    pages_text_ = std::move(gbk);
}

std::string RunController::pages_text() const {
    std::lock_guard guard(pages_mutex_);
    return pages_text_;
}

int RunController::live_runs() const {
    int live = 0;
    for (const auto& run : runs_)
        live += run->finished ? 0 : 1;
    return live;
}

std::optional<int> RunController::free_work_slots() const {
    if (const std::shared_ptr<QSemaphore> work = work_.lock())
        return work->available();
    return std::nullopt;
}

void RunController::set_buttons(const CommandButtons& buttons) {
    buttons_ = buttons;
    emit buttons_changed(buttons_);
}

void RunController::set_status(std::string gbk) {
    status_ = std::move(gbk);
    emit status_changed(status_);
}

void RunController::list_row(const results::ResultRow& row) {
    // The row's number is its place in the list as it stands now: Deduplicate and Save
    // may have shortened it since the last row.
    results::ResultRow shown = row;
    shown.index_text = std::to_string(rows_.row_count());
    rows_.append_row(std::move(shown));
    result_count_ = std::to_string(rows_.row_count());
    emit progress_filled();
    set_status(run_texts::status_running() + result_count_ + run_texts::count_suffix());
}

void RunController::keyword_done() {
    emit progress_maximum_changed(text::leading_number_truncated(result_count_));
}

void RunController::reap_ended_runs() {
    for (auto it = runs_.begin(); it != runs_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace run
