#pragma once

// The run state that Search, Pause and Stop set on the UI thread and every run reads:
// rows are listed only while it is running. A run's waits end early when the state turns
// to the one they watch for, or when the run is stopped for good (the program ends).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "harvest/run_settings.h"

namespace harvest {

enum class RunState { running, paused, stopped };

class SharedRunState {
public:
    RunState get() const { return state_.load(); }
    void set(RunState state);

    // Waits `time` on the calling thread; ends early once `stop` is requested or the state
    // is `wake_on`. Not-a-number and non-positive waits return at once.
    void wait(Millis time, const std::stop_token& stop, std::optional<RunState> wake_on = {}) const;

private:
    std::atomic<RunState> state_{RunState::running};
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
};

} // namespace harvest
