#include "harvest/run_state.h"

#include <algorithm>
#include <cmath>

namespace harvest {

void SharedRunState::set(RunState state) {
    {
        // Under the waiters' lock, so that none misses the change between its check and its wait.
        std::lock_guard guard(mutex_);
        state_.store(state);
    }
    changed_.notify_all();
}

void SharedRunState::wait(Millis time, const std::stop_token& stop, std::optional<RunState> wake_on) const {
    if (std::isnan(time.count()) || time.count() <= 0)
        return;
    // Far-future waits are capped at about a century so the time point cannot overflow.
    const auto duration =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::min(time, Millis(3.0e12)));
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, stop, duration, [&] { return wake_on && state_.load() == *wake_on; });
}

} // namespace harvest
