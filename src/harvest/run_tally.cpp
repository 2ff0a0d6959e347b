#include "harvest/run_tally.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace harvest {

namespace {

using Clock = std::chrono::steady_clock;

// Serials tell the window which of several live runs started last.
long long next_serial() {
    static std::atomic<long long> serial{0};
    return ++serial;
}

} // namespace

RunTally::RunTally(const RunSettings& settings, ReportView* view) : settings_(settings), view_(view) {
    report_.serial = next_serial();
}

void RunTally::start(int keyword_count) {
    report_.keywords_total = keyword_count;
    show();
}

void RunTally::keyword_done() {
    ++report_.keywords_done;
    show();
}

void RunTally::row_added() {
    ++report_.rows;
    show();
}

void RunTally::finish() {
    report_.finished = true;
    report_.wait_seconds = 0;
    show();
}

double RunTally::next_back_off_ms() const {
    if (back_off_ms_ <= 0)
        return settings_.first_back_off_ms;
    return std::min(back_off_ms_ * 2, settings_.longest_back_off_ms);
}

bool RunTally::before_request(const SharedRunState& run_state, const std::stop_token& stop) {
    if (requests_ended_)
        return false;
    if (blocked_last_ && !back_off(run_state, stop))
        return false;
    ++report_.pages;
    show();
    return true;
}

bool RunTally::back_off(const SharedRunState& run_state, const std::stop_token& stop) {
    // Nothing could be listed from further pages of a stopped run, and the engine has
    // asked us to slow down: stop asking.
    const auto ended = [&] { return stop.stop_requested() || run_state.get() == RunState::stopped; };
    if (ended()) {
        requests_ended_ = true;
        return false;
    }
    const double wait_ms = back_off_ms_;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(wait_ms));
    while (true) {
        const double left_ms = std::chrono::duration<double, std::milli>(end - Clock::now()).count();
        if (left_ms <= 0)
            break;
        const int seconds = static_cast<int>(std::ceil(left_ms / 1000));
        if (seconds != report_.wait_seconds) {
            report_.wait_seconds = seconds;
            show();
        }
        // Until the countdown's next second, or at once on Stop.
        run_state.wait(left_ms - (seconds - 1) * 1000.0, stop, RunState::stopped);
        if (ended()) {
            requests_ended_ = true;
            break;
        }
    }
    report_.wait_seconds = 0;
    show();
    blocked_last_ = false;
    return !requests_ended_;
}

void RunTally::page_fetched(const std::string& keyword, int page, const std::string& url, const web::PageFetch& fetch,
                            std::size_t entry_count) {
    const PageClass page_class = classify_page(fetch, entry_count);
    switch (page_class) {
    case PageClass::entries:
        ++report_.entries;
        back_off_ms_ = 0;
        break;
    case PageClass::no_results:
        ++report_.no_results;
        break;
    case PageClass::unrecognised:
        ++report_.unrecognised;
        break;
    case PageClass::blocked:
        ++report_.blocked;
        back_off_ms_ = next_back_off_ms();
        blocked_last_ = true;
        break;
    case PageClass::failed:
        ++report_.failed;
        break;
    }
    const std::string reason = page_problem(fetch, page_class);
    if (!reason.empty()) {
        report_.problems.push_front({std::chrono::system_clock::now(), keyword, page, reason, url});
        if (report_.problems.size() > RunReport::PROBLEMS_KEPT)
            report_.problems.pop_back();
    }
    show();
}

void RunTally::show() {
    if (view_)
        view_->show_report(report_);
}

} // namespace harvest
