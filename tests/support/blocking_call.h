#pragma once

// For tests that act on the UI thread from a fake service's thread, as a user would while
// a request is being answered (the program itself never waits for the UI thread).
// Runs a function on the thread of a QObject and waits until it has run there. When the
// object's pending calls are dropped unrun (it is being destroyed), the wait ends all the
// same and the function has not run. Never called on the object's own thread.
//
// Qt's own blocking queued call would do, but after running the function it still reads
// the caller's stack, behind a lock that thread checkers cannot see. Here the call is an
// ordinary queued one and the caller waits on a flag of ours, which the call raises
// when Qt lets go of it, run or dropped. (A mutex and a condition variable: libstdc++
// 12's own semaphores, where the system has no futex as on Windows, can miss a release
// unless the build makes them the system's, as ours does.)

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/thread_marks.h"

namespace test_support {

using platform::mark_handed_over;
using platform::mark_received;

// The address every blocking call marks its hand-overs on (thread_marks.h): the other
// end must know it without reading the call it is handed.
inline constexpr char BLOCKING_CALLS = 0;

// Raised once; waited for by one thread.
class DoneFlag {
public:
    void raise() {
        const std::lock_guard lock(mutex_);
        done_ = true;
        raised_.notify_one();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        raised_.wait(lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable raised_;
    bool done_ = false;
};

template <typename Work> void call_blocking(QObject* context, Work& work) {
    // On the heap and shared: the raising side still touches the flag after the waiter
    // may have gone on.
    const auto done = std::make_shared<DoneFlag>();
    // Destroyed with the last copy of the call, on either thread.
    struct Release {
        explicit Release(std::shared_ptr<DoneFlag> flag) : done(std::move(flag)) {}
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;
        ~Release() {
            mark_received(&BLOCKING_CALLS);
            mark_handed_over(&BLOCKING_CALLS);
            done->raise();
        }
        std::shared_ptr<DoneFlag> done;
    };
    // Marks the hand-over each time Qt copies or moves the call on this thread, and its
    // receipt where a copy is destroyed (a call dropped unrun is destroyed without
    // running). Kept the last member of the call: the others are written before the mark
    // and destroyed after the receipt.
    struct HandOver {
        HandOver() { mark_handed_over(&BLOCKING_CALLS); }
        HandOver(const HandOver&) { mark_handed_over(&BLOCKING_CALLS); }
        HandOver& operator=(const HandOver&) = delete;
        ~HandOver() { mark_received(&BLOCKING_CALLS); }
    };
    QMetaObject::invokeMethod(
        context,
        [&work, release = std::make_shared<Release>(done), hand_over = HandOver()] {
            mark_received(&BLOCKING_CALLS);
            work();
            // Qt may let go of the call's last copy on the caller's thread: it shares it
            // until its posting returns.
            mark_handed_over(&BLOCKING_CALLS);
        },
        Qt::QueuedConnection);
    done->wait();
    mark_received(&BLOCKING_CALLS);
}

} // namespace test_support
