/*
 * Paces one run's page requests on its own thread. before_request first sits out any back-off owed
 * after a blocked page, then waits for the start time the session pace hands out. page_fetched
 * feeds each page's class back to this run's back-off and to the session's interval. Every wait
 * wakes early on Stop or a stop request, and that ends the run's requests for good; the tally,
 * when given, shows the countdown and the interval.
 */
#include "harvest/run_pace.h"

#include <algorithm>
#include <cmath>

#include "harvest/run_tally.h"

namespace harvest {

namespace {

bool run_ends(const SharedRunState& run_state, const std::stop_token& stop) {
    return stop.stop_requested() || run_state.get() == RunState::stopped;
}

Millis time_until(SessionPace::Clock::time_point end) {
    return end - SessionPace::Clock::now();
}

} // namespace

RunPace::RunPace(const RunSettings& settings, SessionPace* session, RunTally* tally)
    : settings_(settings), session_(session ? *session : own_session_.emplace(settings)), tally_(tally) {
    // Paired with run_ended in the destructor, so the session counts this run as active for the
    // object's whole life.
    session_.run_started();
    show_interval();
}

RunPace::~RunPace() {
    session_.run_ended();
}

Millis RunPace::next_back_off() const {
    if (back_off_ <= Millis(0))
        return settings_.first_back_off;
    // Doubles the last wait up to the cap: with the default settings 300000, 600000, 1200000,
    // 2400000, then 3600000 ms from there on.
    return std::min(back_off_ * 2, settings_.longest_back_off);
}

bool RunPace::before_request(const SharedRunState& run_state, const std::stop_token& stop) {
    if (requests_ended_)
        return false;
    if (blocked_last_ && !back_off(run_state, stop))
        return false;
    if (!keep_interval(run_state, stop))
        return false;
    request_start_ = Clock::now();
    // Another run may have changed the session's interval since this run's last page.
    show_interval();
    return true;
}

void RunPace::page_fetched(PageClass page_class) {
    if (page_class == PageClass::entries)
        back_off_ = Millis(0);
    if (page_class == PageClass::blocked) {
        back_off_ = next_back_off();
        blocked_last_ = true;
    }
    session_.page_fetched(page_class, request_start_);
    show_interval();
}

bool RunPace::back_off(const SharedRunState& run_state, const std::stop_token& stop) {
    // Nothing could be listed from further pages of a stopped run, and the engine has
    // asked us to slow down: stop asking.
    if (run_ends(run_state, stop)) {
        requests_ended_ = true;
        return false;
    }
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(back_off_);
    int shown_seconds = 0;
    while (true) {
        const Millis left = time_until(end);
        if (left <= Millis(0))
            break;
        // Rounded up, so 2.3 s left shows 3; the wait below then runs to the next whole second,
        // 0.3 s here, and the next pass shows 2.
        const int seconds = static_cast<int>(std::ceil(left / std::chrono::seconds(1)));
        if (seconds != shown_seconds) {
            shown_seconds = seconds;
            show_wait(seconds);
        }
        // Until the countdown's next second, or at once on Stop.
        run_state.wait(left - std::chrono::seconds(seconds - 1), stop, RunState::stopped);
        if (run_ends(run_state, stop)) {
            requests_ended_ = true;
            break;
        }
    }
    show_wait(0);
    blocked_last_ = false;
    session_.back_off_ended();
    return !requests_ended_;
}

bool RunPace::keep_interval(const SharedRunState& run_state, const std::stop_token& stop) {
    // The slot is booked in the session even when no wait is needed, so the next request of any
    // run is spaced from this one.
    const Clock::time_point start = session_.claim_start(Clock::now());
    if (time_until(start) <= Millis(0))
        return true;
    // A stopped run lists nothing from its further pages: it does not wait for them.
    while (!run_ends(run_state, stop)) {
        const Millis left = time_until(start);
        if (left <= Millis(0))
            return true;
        run_state.wait(left, stop, RunState::stopped);
    }
    requests_ended_ = true;
    return false;
}

void RunPace::show_wait(int seconds) {
    if (tally_)
        tally_->show_wait(seconds);
}

void RunPace::show_interval() {
    if (tally_)
        tally_->set_interval_seconds(session_.interval() / std::chrono::seconds(1));
}

} // namespace harvest
