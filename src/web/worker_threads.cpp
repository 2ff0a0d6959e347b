#include "web/worker_threads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace web {

namespace {

// Starting a thread, and the first allocations in its fresh allocator arena, cost more
// than a request to a nearby service; a thread that has waited this long unused ends.
constexpr std::chrono::seconds IDLE_LIFETIME{2};

struct Pool {
    std::mutex mutex;
    std::condition_variable job_posted;
    std::deque<std::function<void()>> jobs; // posted, not yet taken by a waiting thread
    std::size_t waiting = 0;
};

Pool& pool() {
    static Pool* instance = new Pool; // never destroyed: waiting threads may outlive exit
    return *instance;
}

void serve(std::function<void()> job) {
    Pool& p = pool();
    for (;;) {
        job();
        job = nullptr; // what the job holds goes before the wait
        std::unique_lock lock(p.mutex);
        ++p.waiting;
        const bool posted = p.job_posted.wait_for(lock, IDLE_LIFETIME, [&] { return !p.jobs.empty(); });
        --p.waiting;
        if (!posted)
            return;
        job = std::move(p.jobs.front());
        p.jobs.pop_front();
    }
}

} // namespace

void run_on_worker_thread(std::function<void()> job) {
    Pool& p = pool();
    {
        std::lock_guard guard(p.mutex);
        // Each waiting thread takes one posted job; a job beyond them needs a thread.
        if (p.jobs.size() < p.waiting) {
            p.jobs.push_back(std::move(job));
            p.job_posted.notify_one();
            return;
        }
    }
    std::thread(serve, std::move(job)).detach();
}

} // namespace web
