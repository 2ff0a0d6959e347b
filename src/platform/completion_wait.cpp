#include "platform/completion_wait.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "platform/event_pump.h"

namespace platform {

void Completion::signal() {
    std::lock_guard guard(mutex_);
    signalled_ = true;
    raised_.notify_all();
    // Posted, not called: the loop belongs to the UI thread. The waiter clears loop_
    // under the same lock before the loop goes away, and a quit still queued then is
    // dropped with the loop.
    if (loop_)
        QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
}

bool Completion::is_signalled() const {
    std::lock_guard guard(mutex_);
    return signalled_;
}

bool Completion::wait_until(Clock::time_point deadline) {
    if (!on_ui_thread()) {
        std::unique_lock lock(mutex_);
        return raised_.wait_until(lock, deadline, [this] { return signalled_; });
    }
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return is_signalled();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (!timer.isActive()) {
            // No timer to end the loop with: wait without dispatching rather than hang.
            std::unique_lock lock(mutex_);
            return raised_.wait_until(lock, deadline, [this] { return signalled_; });
        }
        {
            std::lock_guard guard(mutex_);
            if (signalled_)
                return true;
            loop_ = &loop;
        }
        loop.exec();
        const bool timer_fired = !timer.isActive();
        {
            std::lock_guard guard(mutex_);
            loop_ = nullptr;
            if (signalled_)
                return true;
        }
        // The loop ended by neither the signal nor the timer: the application is quitting.
        if (!timer_fired)
            return false;
    }
}

} // namespace platform
