#pragma once

// What the runs of one process share beside the run state and the result lock: the
// row count text and the semaphore of the latest run.

#include <memory>
#include <mutex>
#include <string>

#include "platform/named_semaphore.h"

namespace harvest {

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
// run holds its own and lets go at its end, so once no run holds it the name is free
// for a run with another thread count.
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

} // namespace harvest
