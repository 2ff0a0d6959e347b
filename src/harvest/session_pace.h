#pragma once

// The pace of the program's page requests. Until the engine first blocks a page there is
// none: requests go out as fast as the run makes them. At a blocked page the pace learns
// an interval, kept between the starts of page requests for the rest of the program's
// session, so a later run starts at the pace the earlier one learnt.
//
// The rule: at a blocked page, the interval becomes the mean spacing of the requests that
// passed since the last back-off (or since requests began), times 1 + 20/n for n such
// pages, kept between 1.1 and 2, and never above the first back-off. The spacing that
// ran into the block was too fast; a block after few pages means it was far too fast,
// one after many pages that it was close. Each page with entries shortens the interval
// by 0.02 %, so that a pace that has become too slow creeps back over hours, not pages.
//
// Settings that turn learning off leave the interval at 0. Shared by the runs alive;
// every member may be called from any thread.

#include <chrono>
#include <mutex>
#include <optional>

#include "harvest/run_settings.h"

namespace harvest {

// Declared here so that the run controller's header need not see the page fetch's.
enum class PageClass;

class SessionPace {
public:
    using Clock = std::chrono::steady_clock;

    explicit SessionPace(const RunSettings& settings = {});

    // The interval between the starts of page requests; 0: none yet.
    Millis interval() const;
    // Starts from the interval an earlier session learnt (kept between 0 and the first
    // back-off); nothing when learning is off.
    void restore(Millis interval);

    // A run's requests begin or end. The spacing is measured afresh when a run begins
    // while no other is making requests: the idle time between runs is no spacing.
    void run_started();
    void run_ended();

    // A page request would start at `now`: the time it may start, the interval after the
    // start of the previous request of any run. The place is taken.
    Clock::time_point claim_start(Clock::time_point now);

    // The request that started at `start` came back as a page of `page_class`.
    void page_fetched(PageClass page_class, Clock::time_point start);

    // A run has waited its back-off: the spacing is measured from here on.
    void back_off_ended();

private:
    void learn_from_block(Clock::time_point start);
    void measure_afresh();

    const bool learns_;
    const Millis longest_interval_;
    const Millis first_interval_; // after a block before any page passed

    mutable std::mutex mutex_;
    Millis interval_{0};
    std::optional<Clock::time_point> last_start_;
    int active_runs_ = 0;
    // The pages that passed since the spacing was last measured afresh, and when the first
    // of them started.
    int passed_ = 0;
    Clock::time_point first_passed_start_{};
};

} // namespace harvest
