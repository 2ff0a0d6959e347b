// The pool every time-limited fetch runs on: no more threads than allowed, the tasks past
// them queued, and its end running what was handed to it before joining its threads.

#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>

namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, RunsEveryTaskOnAtMostItsThreadsAndEndsWithThemAll) {
    std::atomic<int> running{0};
    std::atomic<int> most_at_once{0};
    std::atomic<int> done{0};
    std::latch release(1);
    {
        platform::WorkerPool pool(3, 50ms);
        for (int i = 0; i < 10; ++i)
            pool.start([&] {
                const int now = ++running;
                for (int seen = most_at_once.load(); seen < now && !most_at_once.compare_exchange_weak(seen, now);)
                    ;
                release.wait();
                --running;
                ++done;
            });
        EXPECT_FALSE(pool.wait_idle(20ms)); // every thread is held, the rest queued
        release.count_down();
        EXPECT_TRUE(pool.wait_idle(10s));
        EXPECT_EQ(done, 10);
        // Threads that ran out of work end, and later tasks start new ones.
        std::this_thread::sleep_for(200ms);
        pool.start([&] { ++done; });
        EXPECT_TRUE(pool.wait_idle(10s));
        // Handed over just before the end: the end runs it.
        pool.start([&] {
            std::this_thread::sleep_for(50ms);
            ++done;
        });
    }
    EXPECT_EQ(done, 12);
    EXPECT_EQ(most_at_once, 3);
}

} // namespace
