// The run state the commands set and the waits of a run that watch it.

#include "harvest/run_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <stop_token>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using harvest::RunState;

// Each case starts a second thread that, 50 ms in, may set the shared state and may request the
// stop while this thread waits. A case expected to end early waits up to 60 s, so returning within
// 30 s shows it was woken. The other cases wait 400 ms and must sit out the whole of it.
TEST(SharedRunState, AWaitEndsEarlyOnlyOnItsStateOrOnTheRunsEnd) {
    struct Case {
        const char* name;
        // The state whose setting ends the wait early; nullopt means no state is watched, so only
        // the time or the stop token can end it.
        std::optional<RunState> wake_on;
        std::optional<RunState> set_meanwhile; // by another thread, after a moment
        bool stop_meanwhile;
        bool ends_early;
    };
    const Case cases[] = {
        {"whole wait", std::nullopt, std::nullopt, false, false},
        {"Stop during a wait that watches for it", RunState::stopped, RunState::stopped, false, true},
        {"Pause does not end a wait for Stop", RunState::stopped, RunState::paused, false, false},
        {"a row's pause ignores the state", std::nullopt, RunState::stopped, false, false},
        {"the run's end ends any wait", std::nullopt, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harvest::SharedRunState state;
        std::stop_source stop;
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (c.set_meanwhile)
                state.set(*c.set_meanwhile);
            if (c.stop_meanwhile)
                stop.request_stop();
        });
        const auto start = Clock::now();
        // For example, in "Pause does not end a wait for Stop", paused is set at 50 ms but the
        // wait watches for stopped, so the wait must still take the full 400 ms.
        state.wait(harvest::Millis(c.ends_early ? 60000 : 400), stop.get_token(), c.wake_on);
        const auto took = Clock::now() - start;
        // The other thread is joined before the check because it holds state, stop and c by
        // reference.
        other.join();
        if (c.ends_early)
            EXPECT_LT(took, std::chrono::seconds(30));
        else
            EXPECT_GE(took, std::chrono::milliseconds(400));
    }
}

TEST(SharedRunState, WaitsWithNothingToWaitForReturnAtOnce) {
    harvest::SharedRunState state;
    // An hour in the past or not-a-number must not become an endless or huge wait.
    for (const double ms : {0.0, -1.0, -1e300, std::nan("")}) {
        const auto start = Clock::now();
        // Zero, negative, hugely negative and NaN durations must each return within a second. The
        // braces give a default stop token, which can never be stopped.
        state.wait(harvest::Millis(ms), {});
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }
}

} // namespace
