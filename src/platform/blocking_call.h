#pragma once

// Runs a function on the thread of a QObject and waits until it has run there: Qt's
// blocking queued call, its two ends marked for thread checkers. When the object's
// pending calls are dropped unrun (it is being destroyed), the wait ends all the same and
// the function has not run. Never called on the object's own thread.

#include <QObject>

#include "platform/thread_marks.h"

namespace platform {

template <typename Work> void call_blocking(QObject* context, Work& work) {
    const int channel = 0;
    // Qt lets go of its copy of the call on this thread, after the call has run or been dropped.
    struct Ends {
        explicit Ends(const void* on) : channel(on) { mark_handed_over(channel); }
        Ends(const Ends& other) : channel(other.channel) { mark_handed_over(channel); }
        Ends& operator=(const Ends&) = delete;
        ~Ends() { mark_received(channel); }
        const void* channel;
    };
    QMetaObject::invokeMethod(
        context,
        [&work, ends = Ends(&channel)] {
            mark_received(ends.channel);
            work();
            mark_handed_over(ends.channel);
        },
        Qt::BlockingQueuedConnection);
    mark_received(&channel);
}

} // namespace platform
