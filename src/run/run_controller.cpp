#include "run/run_controller.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/blocking_call.h"
#include "run/keyword_loop.h"
#include "run/result_rows.h"
#include "run/run_texts.h"
#include "text/gbk.h"

namespace run {

// A run's way back to its controller: each call is carried out on the UI thread, and the
// run goes on once it has been made. Once the run ends for good, reads give empty texts
// and writes do nothing.
class RunController::Link : public RunHost {
public:
    Link(RunController& controller, std::stop_token stop) : controller_(controller), stop_(std::move(stop)) {}

    void add_row(const results::ResultRow& row) override {
        on_ui_thread([&] { controller_.list_row(row); });
    }
    void show_report(const harvest::RunReport& report) override {
        on_ui_thread([&] { emit controller_.report_changed(report); });
    }
    std::string pages_text() override {
        std::string text;
        on_ui_thread([&] { text = controller_.pages_text_; });
        return text;
    }
    void keyword_done() override {
        on_ui_thread([&] { controller_.keyword_done(); });
    }

private:
    template <typename Work> void on_ui_thread(Work work) {
        // Looked at on both threads: a call still on its way when the run was ended (on
        // the UI thread) is not made.
        auto unless_ended = [&] {
            if (!stop_.stop_requested())
                work();
        };
        if (!stop_.stop_requested())
            platform::call_blocking(&controller_, unless_ended);
    }

    RunController& controller_;
    const std::stop_token stop_;
};

RunController::RunController(RunSetup setup, ResultRows& rows, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), rows_(rows), pace_(setup_.settings) {}

RunController::~RunController() {
    end_runs();
    for (auto& run : runs_) {
        std::unique_lock lock(finished_mutex_);
        while (!run->finished) {
            // A run may wait for a call that this thread, now here, will never make: drop
            // such calls unmade, which frees their waiters. Looked at again now and then,
            // as a run may have been about to post one when it was ended.
            lock.unlock();
            QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
            lock.lock();
            finished_.wait_for(lock, std::chrono::milliseconds(10), [&] { return run->finished; });
        }
        lock.unlock();
        run->thread.join();
    }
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

    KeywordRun keyword_run{std::move(request.long_tail),
                           std::move(work),
                           run_state_,
                           result_lock_,
                           setup_.search_host,
                           setup_.program_dir,
                           setup_.settings,
                           std::move(request.user_rules),
                           &pace_};
    auto run = std::make_unique<Run>();
    try {
        run->thread =
            std::jthread([this, ended = run.get(), keyword_run = std::move(keyword_run)](std::stop_token stop) {
                {
                    Link link(*this, stop);
                    try {
                        run_keywords(keyword_run, link, stop);
                    } catch (const std::exception&) {
                        // A run that cannot go on (out of memory) just ends; the tool stays usable.
                    }
                }
                {
                    std::lock_guard guard(finished_mutex_);
                    ended->finished = true;
                }
                finished_.notify_all();
            });
    } catch (const std::system_error&) {
        return; // no thread: no run
    }
    runs_.push_back(std::move(run));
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
    pages_text_ = std::move(gbk);
}

int RunController::live_runs() const {
    std::lock_guard guard(finished_mutex_);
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
        bool finished = false;
        {
            std::lock_guard guard(finished_mutex_);
            finished = (*it)->finished;
        }
        if (finished) {
            (*it)->thread.join();
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace run
