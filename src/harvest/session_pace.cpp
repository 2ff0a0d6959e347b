#include "harvest/session_pace.h"

#include <algorithm>

#include "harvest/page_class.h"

namespace harvest {

namespace {

// Each page with entries shortens the interval by this fraction.
constexpr double SHORTEN_PER_PAGE = 0.0002;

} // namespace

SessionPace::SessionPace(const RunSettings& settings)
    : learns_(settings.learn_pace), longest_interval_(settings.first_back_off),
      first_interval_(settings.first_back_off / 100) {}

Millis SessionPace::interval() const {
    std::lock_guard guard(mutex_);
    return interval_;
}

void SessionPace::restore(Millis interval) {
    std::lock_guard guard(mutex_);
    if (learns_)
        interval_ = std::clamp(interval, Millis(0), longest_interval_);
}

void SessionPace::run_started() {
    std::lock_guard guard(mutex_);
    if (active_runs_++ == 0)
        measure_afresh();
}

void SessionPace::run_ended() {
    std::lock_guard guard(mutex_);
    --active_runs_;
}

SessionPace::Clock::time_point SessionPace::claim_start(Clock::time_point now) {
    std::lock_guard guard(mutex_);
    Clock::time_point start = now;
    if (interval_ > Millis(0) && last_start_)
        start = std::max(now, *last_start_ + std::chrono::duration_cast<Clock::duration>(interval_));
    last_start_ = start;
    return start;
}

void SessionPace::page_fetched(PageClass page_class, Clock::time_point start) {
    std::lock_guard guard(mutex_);
    switch (page_class) {
    case PageClass::entries:
        interval_ *= 1 - SHORTEN_PER_PAGE;
        [[fallthrough]];
    case PageClass::no_results:
    case PageClass::unrecognised:
        if (passed_++ == 0)
            first_passed_start_ = start;
        break;
    case PageClass::blocked:
        if (learns_)
            learn_from_block(start);
        measure_afresh();
        break;
    case PageClass::failed:
        break; // says nothing of the engine's limit
    }
}

void SessionPace::back_off_ended() {
    std::lock_guard guard(mutex_);
    measure_afresh();
}

void SessionPace::learn_from_block(Clock::time_point start) {
    if (passed_ > 0) {
        const Millis spacing = Millis(start - first_passed_start_) / passed_;
        const double widen = std::clamp(1 + 20.0 / passed_, 1.1, 2.0);
        interval_ = std::max(interval_, spacing * widen);
    } else if (interval_ <= Millis(0)) {
        interval_ = first_interval_;
    }
    // Otherwise a block before any page passed leaves the interval as it is: another run's
    // block just before it has widened it already, or the engine's penalty outlasted the
    // back-off, which the back-off's doubling answers.
    interval_ = std::min(interval_, longest_interval_);
}

void SessionPace::measure_afresh() {
    passed_ = 0;
}

} // namespace harvest
