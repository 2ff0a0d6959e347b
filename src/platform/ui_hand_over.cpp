#include "platform/ui_hand_over.h"

#include <QMetaObject>

#include "platform/thread_marks.h"

namespace platform {

namespace {

// The address both ends of every hand-over mark. A fixed one: reading a channel kept in
// the call would itself come before the mark that orders it.
const char hand_over_channel = 0;

// A call made on one thread and run, or let go of unrun, on the receiver's: what it
// carries is marked handed over where it is made or copied, and received before it runs
// or is destroyed.
class MarkedCall {
public:
    explicit MarkedCall(std::function<void()> call) : call_(std::move(call)) { mark_handed_over(&hand_over_channel); }
    MarkedCall(const MarkedCall& other) : call_(other.call_) { mark_handed_over(&hand_over_channel); }
    MarkedCall& operator=(const MarkedCall&) = delete;
    ~MarkedCall() { mark_received(&hand_over_channel); }

    void operator()() const {
        mark_received(&hand_over_channel);
        call_();
        // Qt may let go of the last copy on the posting thread: it shares the call until
        // its posting returns.
        mark_handed_over(&hand_over_channel);
    }

private:
    std::function<void()> call_;
};

} // namespace

void post_call(QObject* receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(receiver, MarkedCall(std::move(call)), Qt::QueuedConnection);
}

} // namespace platform
