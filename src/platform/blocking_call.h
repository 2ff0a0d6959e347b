#pragma once

// Runs a function on the thread of a QObject and waits until it has run there. When the
// object's pending calls are dropped unrun (it is being destroyed), the wait ends all the
// same and the function has not run. Never called on the object's own thread.
//
// Qt's own blocking queued call would do, but after running the function it still reads
// the caller's stack, behind a lock that thread checkers cannot see. Here the call is an
// ordinary queued one and the caller waits on a semaphore of ours, which the call
// releases when Qt lets go of it, run or dropped.

#include <QObject>

#include <memory>
#include <semaphore>

#include "platform/thread_marks.h"

namespace platform {

// The address every blocking call marks its hand-overs on (thread_marks.h): the other
// end must know it without reading the call it is handed.
inline constexpr char BLOCKING_CALLS = 0;

template <typename Work> void call_blocking(QObject* context, Work& work) {
    // On the heap and shared: the releasing side still touches the semaphore after the
    // waiter may have gone on.
    const auto done = std::make_shared<std::binary_semaphore>(0);
    // Destroyed with the last copy of the call, on either thread.
    struct Release {
        explicit Release(std::shared_ptr<std::binary_semaphore> semaphore) : done(std::move(semaphore)) {}
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;
        ~Release() {
            mark_received(&BLOCKING_CALLS);
            mark_handed_over(&BLOCKING_CALLS);
            done->release();
        }
        std::shared_ptr<std::binary_semaphore> done;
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
    done->acquire();
    mark_received(&BLOCKING_CALLS);
}

} // namespace platform
