#include "platform/worker_pool.h"

namespace platform {

WorkerPool::WorkerPool(std::size_t most_threads, std::chrono::milliseconds idle_for)
    : most_threads_(most_threads > 0 ? most_threads : 1), idle_for_(idle_for) {}

WorkerPool::~WorkerPool() {
    std::map<std::thread::id, std::thread> threads;
    {
        std::unique_lock lock(mutex_);
        ending_ = true;
        task_queued_.notify_all();
        // The threads run what is queued, then end; none is started from now on.
        idle_.wait(lock, [&] { return tasks_.empty() && running_ == 0; });
        threads.swap(threads_);
    }
    for (auto& [id, thread] : threads)
        thread.join();
    join_ended();
}

void WorkerPool::start(std::function<void()> task) {
    join_ended();
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (waiting_ >= tasks_.size() || threads_.size() >= most_threads_) {
        task_queued_.notify_one();
        return;
    }
    std::thread thread([this] { work(); });
    const std::thread::id id = thread.get_id();
    threads_.emplace(id, std::move(thread));
}

bool WorkerPool::wait_idle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] { return tasks_.empty() && running_ == 0; });
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waiting_;
        const bool has_task =
            task_queued_.wait_for(lock, idle_for_, [&] { return !tasks_.empty() || ending_; }) && !tasks_.empty();
        --waiting_;
        if (!has_task)
            break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        task();
        task = nullptr; // what the task holds goes before the pool counts it done
        lock.lock();
        --running_;
        if (tasks_.empty() && running_ == 0)
            idle_.notify_all();
    }
    // Out of work: the next start, or the pool's end, joins this thread. At the pool's end
    // the thread is no longer in the map: the destructor joins it from there.
    const auto self = threads_.find(std::this_thread::get_id());
    if (self != threads_.end()) {
        ended_.push_back(std::move(self->second));
        threads_.erase(self);
    }
}

void WorkerPool::join_ended() {
    std::vector<std::thread> ended;
    {
        const std::lock_guard lock(mutex_);
        ended.swap(ended_);
    }
    for (std::thread& thread : ended)
        thread.join();
}

} // namespace platform
