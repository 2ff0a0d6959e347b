#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace {

// A thread of ours that is stopped from another one may leave a std::stop_callback (of
// its own, or the one a condition_variable_any wait registers) while the stopping thread
// is running it, and then waits on a semaphore for the callback to end. With libstdc++ 12
// on a system without futex (Windows), that semaphore could miss its release: the thread
// slept for good and the stopper, joining it, hung with it (the keyword expansion's
// thread, ending as the window closed, kept the program from ending). Here the two
// threads meet that way round after round, the callback running a little longer each
// round so that its end falls at every point of the leaver's wait; each round must end.
TEST(StopCallback, LeavingOneWhileAnotherThreadRunsItAlwaysReturns) {
    constexpr int rounds = 20000;
    std::atomic<int> started{-1};
    std::atomic<int> registered{-1};
    std::atomic<int> left{-1};
    std::atomic<bool> running{false};
    std::atomic<int> work{0};
    std::unique_ptr<std::stop_source> source;
    const auto spin_until = [](auto done) {
        while (!done())
            std::this_thread::yield();
    };
    std::thread leaver([&] {
        for (int round = 0; round < rounds; ++round) {
            spin_until([&] { return started.load() == round; });
            {
                const std::stop_callback callback(source->get_token(), [&, round] {
                    running = true;
                    for (int step = 0; step < round % 64 * 16; ++step)
                        work.fetch_add(1, std::memory_order_relaxed);
                });
                registered = round;
                spin_until([&] { return running.load(); });
            }
            left = round;
        }
    });
    for (int round = 0; round < rounds; ++round) {
        source = std::make_unique<std::stop_source>();
        running = false;
        started = round;
        spin_until([&] { return registered.load() == round; });
        source->request_stop();
        spin_until([&] { return left.load() == round; });
    }
    leaver.join();
    EXPECT_EQ(left.load(), rounds - 1);
}

} // namespace
