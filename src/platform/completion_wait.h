#pragma once

// A one-shot signal raised by a worker thread and awaited, under a deadline, by the
// thread that started it. On the UI thread the wait keeps dispatching events (input,
// paint, timers), so the window stays alive; it wakes as soon as the signal is raised or
// the deadline passes, and never polls.

#include <chrono>
#include <condition_variable>
#include <mutex>

class QEventLoop;

namespace platform {

class Completion {
public:
    using Clock = std::chrono::steady_clock;

    // Raises the signal; any thread, any number of times.
    void signal();
    bool is_signalled() const;

    // Waits until the signal is raised or `deadline` passes; true when raised. On the UI
    // thread events are dispatched meanwhile and handlers may run nested inside the wait;
    // the wait also ends when the application quits its event loops.
    bool wait_until(Clock::time_point deadline);

private:
    mutable std::mutex mutex_;
    std::condition_variable raised_;
    bool signalled_ = false;
    // The nested event loop of the wait in progress on the UI thread, if any.
    QEventLoop* loop_ = nullptr;
};

} // namespace platform
