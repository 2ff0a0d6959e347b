#pragma once

// The one way work on a thread of ours reaches the UI thread: a queued call to a receiver
// that lives there, run by its event loop in the order the calls were posted. Nothing
// waits for the call; when the receiver goes first, calls still queued for it are let
// go of unrun. Every hand-over is marked for thread checkers (thread_marks.h).

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

namespace platform {

// Posts `call` to run on `receiver`'s thread. Any thread.
void post_call(QObject* receiver, std::function<void()> call);

// Work on a thread of its own whose result is handed to the thread that made the job
// (which must run an event loop). Destroying the job stops it and waits for its
// thread: `done` never comes after that.
class BackgroundJob {
public:
    // `work(std::stop_token)` gives the result, `done(result)` takes it.
    template <typename Work, typename Done>
    BackgroundJob(Work work, Done done) : receiver_(std::make_unique<QObject>()) {
        thread_ = std::jthread([this, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
            auto result = work(stop);
            if (!stop.stop_requested())
                post_call(receiver_.get(), [done = std::move(done), result = std::move(result)] { done(result); });
        });
    }
    ~BackgroundJob() {
        thread_.request_stop();
        thread_.join();
    }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

private:
    std::unique_ptr<QObject> receiver_; // calls queued for it die with it
    std::jthread thread_;               // last: stopped and joined first
};

} // namespace platform
