#pragma once

// Threads of the standard library that run the tasks handed to them. A thread that ran
// out of tasks waits a while for the next before it ends, so that a burst of short tasks
// does not start a thread for each. Destroying the pool runs every task handed to it and
// joins every thread: nothing of it outlives its owner.
//
// Tasks must not make Qt objects: a thread Qt did not start becomes Qt's to watch once
// one is made on it, and Qt on Windows cleans such threads up from a thread of its own.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
public:
    WorkerPool(std::size_t most_threads, std::chrono::milliseconds idle_for);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a waiting thread, a new one, or the first to be free once there are
    // `most_threads`. Any thread.
    void start(std::function<void()> task);
    // Waits until no task is queued or running; false when `timeout` passed first.
    bool wait_idle(std::chrono::milliseconds timeout);

private:
    void work();
    void join_ended();

    const std::size_t most_threads_;
    const std::chrono::milliseconds idle_for_;
    std::mutex mutex_; // guards what follows
    std::condition_variable task_queued_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::map<std::thread::id, std::thread> threads_;
    std::vector<std::thread> ended_; // threads that ran out of work, to be joined
    std::size_t waiting_ = 0;        // threads waiting for a task
    std::size_t running_ = 0;        // tasks running
    bool ending_ = false;
};

} // namespace platform
