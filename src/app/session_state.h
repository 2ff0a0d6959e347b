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

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// The process-wide run state. One instance lives as long as the main window.
struct SessionState {
    std::atomic<int> run_state{0}; // 0 running, 1 paused, 2 stopped
    ResultCount result_count;      // empty until the first row is ever added
    // One lock for the life of the process: every dispatcher and worker uses the same
    // one, so a second Search never replaces a lock a running worker still holds.
    std::mutex result_lock;
    std::shared_ptr<platform::NamedSemaphore> work_semaphore; // last one opened by a run
    std::string saved_text;        // every address saved so far, GBK, CR LF lines
};

} // namespace app
