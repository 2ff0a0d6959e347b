/*
 * Checks sites on a jthread without holding up the window. The check's callback appends each
 * answer under the mutex, and a 100 ms timer on the UI thread swaps those answers out, hands them
 * to the list and emits the progress. When the run ends, the thread posts ended() to the UI
 * thread, which joins it, stops the timer, takes the last answers and lets go of the run.
 * running() is true from a successful start until ended() resets the worker.
 */
#include "app/result_list/list_check.h"

#include "platform/ui_hand_over.h"

#include <chrono>
#include <unordered_set>

#include "app/result_list/result_list_model.h"
#include "run/check_run.h"
#include "text/code_page.h"

namespace app {

namespace {

// How often the answers that arrived are shown.
constexpr auto SHOW_INTERVAL = std::chrono::milliseconds(100);

} // namespace

ListCheck::ListCheck(ResultListModel& list, QObject* parent) : QObject(parent), list_(list) {
    tick_.setInterval(SHOW_INTERVAL);
    connect(&tick_, &QTimer::timeout, this, &ListCheck::take_answers);
}

ListCheck::~ListCheck() {
    // The run is stopped first so that the join does not wait for every fetch to finish.
    stop();
    if (worker_)
        worker_->join();
}

bool ListCheck::start(const std::vector<std::string>& gbk_sites, std::shared_ptr<history::SiteHistory> history,
                      bool recheck) {
    if (running())
        return false;
    sites_.clear();
    // Duplicates are dropped and the first order kept. The views point into gbk_sites, which
    // outlives the loop.
    std::unordered_set<std::string_view> seen;
    for (const std::string& site : gbk_sites)
        if (seen.insert(site).second)
            sites_.push_back(site);
    std::vector<std::string> addresses;
    addresses.reserve(sites_.size());
    for (const std::string& site : sites_)
        addresses.push_back(text::ansi_to_utf8(site));
    {
        const std::lock_guard lock(mutex_);
        // Cleared so that a new check does not show answers or counts left from the one before.
        answers_.clear();
        done_ = 0;
    }

    run_ = std::make_unique<run::CheckRun>(site_check::CheckSettings{}, std::move(history), recheck);
    // A standard thread, as the runs have; the check's patterns keep off the thread_local
    // that made such threads crash on Windows (platform/qt_regex.h).
    worker_ = std::make_unique<std::jthread>([this, addresses = std::move(addresses)] {
        run_->run(addresses, [this](std::size_t index, site_check::SiteCheck check, bool) {
            const std::lock_guard lock(mutex_);
            // Runs on the check's thread: the answer is kept under the GBK site at that index,
            // ready for the next tick.
            answers_.emplace_back(sites_[index], run::check_cells(check));
            ++done_;
        });
        // Posted rather than called: ended() joins this thread, which the thread cannot do itself.
        platform::post_call(this, [this] { ended(); });
    });
    tick_.start();
    emit running_changed(true);
    emit progress_changed({0, sites_.size()});
    return true;
}

void ListCheck::stop() {
    if (run_)
        run_->stop();
}

void ListCheck::take_answers() {
    std::vector<std::pair<std::string, results::CheckCells>> answers;
    std::size_t done = 0;
    {
        const std::lock_guard lock(mutex_);
        // The swap empties answers_ in one step under the lock; the list is changed after the lock
        // is released, so the check's thread is not held up meanwhile.
        answers.swap(answers_);
        done = done_;
    }
    // A tick with no new answers changes nothing and emits nothing.
    if (answers.empty())
        return;
    list_.set_checks(std::move(answers));
    emit progress_changed({done, sites_.size()});
}

void ListCheck::ended() {
    // The join ends quickly because the thread's last act was to post this call. Stopping the
    // timer before the final take brings answers that came after the last tick into the list.
    worker_->join();
    tick_.stop();
    take_answers();
    worker_.reset();
    run_.reset();
    emit running_changed(false);
}

} // namespace app
