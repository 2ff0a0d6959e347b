#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/named_semaphore.h"

namespace app {

// result_count: written by a dispatcher thread after each added row, read on the UI
// thread and by dispatchers; guarded by its own small mutex, never by result_lock.
class ResultCount {
public:
    std::string get() const {
        std::lock_guard guard(mutex_);
        return text_;
    }
    void set(std::string text) {
        std::lock_guard guard(mutex_);
        text_ = std::move(text);
    }
    void release() { set({}); }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// work_semaphore: the semaphore the latest run opened. Only a weak reference: each
// dispatcher holds its own and lets go at the end of its run, so once no run holds it
// the name is free for a run with another thread count.
class SemaphoreRef {
public:
    std::shared_ptr<platform::NamedSemaphore> get() const {
        std::lock_guard guard(mutex_);
        return semaphore_.lock();
    }
    void set(const std::shared_ptr<platform::NamedSemaphore>& semaphore) {
        std::lock_guard guard(mutex_);
        semaphore_ = semaphore;
    }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<platform::NamedSemaphore> semaphore_;
};

// The process-wide run state. The window and every dispatcher share it, so it lives
// as long as the last of them.
struct SessionState {
    std::atomic<int> run_state{0}; // 0 running, 1 paused, 2 stopped
    ResultCount result_count;      // empty until the first row is ever added
    // One lock for the life of the process: every dispatcher and worker uses the same
    // one, so a second Search never replaces a lock a running worker still holds.
    std::mutex result_lock;
    SemaphoreRef work_semaphore;
    std::atomic<int> live_dispatchers{0}; // dispatcher threads started and not yet ended
    std::string saved_text;               // every address saved so far, GBK, CR LF lines; UI thread only
};

// Gives back the texts result_count and saved_text; runs when the program ends.
inline void release_state_texts(SessionState& state) {
    state.result_count.release();
    std::string().swap(state.saved_text);
}

} // namespace app
