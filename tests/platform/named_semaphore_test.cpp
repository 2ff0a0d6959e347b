/*
 * Checks NamedSemaphore::open by name: a live name returns the same object whatever counts are
 * passed, a name is new again once its last holder drops it, bad counts give null, release stops
 * at the maximum, and acquire blocks until another holder releases.
 */
#include "platform/named_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using platform::NamedSemaphore;

TEST(NamedSemaphore, SecondOpenOfALiveNameSharesItsCurrentCount) {
    auto first = NamedSemaphore::open("share", 3, 3);
    ASSERT_NE(first, nullptr);
    first->acquire();
    // Counts given to a later open are ignored, as for an existing system semaphore.
    auto second = NamedSemaphore::open("share", 10, 10);
    EXPECT_EQ(second, first);
    // 3 at creation, less the one slot taken above, leaves 2.
    EXPECT_EQ(second->available(), 2);
    // Even counts that could not create one still open the live semaphore.
    EXPECT_EQ(NamedSemaphore::open("share", 0, 0), first);
}

TEST(NamedSemaphore, NameIsFreshOnceEveryHolderHasLetGo) {
    auto first = NamedSemaphore::open("fresh", 2, 2);
    first->acquire();
    // Dropping the only holder frees the name, so the next open creates a new semaphore with its
    // own counts: 5, not the 1 left here.
    first.reset();
    auto second = NamedSemaphore::open("fresh", 5, 5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->available(), 5);
}

TEST(NamedSemaphore, InvalidCountsGiveNoSemaphore) {
    struct Case {
        int initial, maximum;
    };
    // Refused: a zero or negative initial or maximum count, and an initial count above the
    // maximum, as in 5 over 2.
    for (const Case& c : {Case{0, 0}, Case{-3, -3}, Case{0, 4}, Case{4, 0}, Case{5, 2}}) {
        SCOPED_TRACE(testing::Message() << c.initial << "/" << c.maximum);
        auto semaphore = NamedSemaphore::open("invalid", c.initial, c.maximum);
        EXPECT_EQ(semaphore, nullptr);
        // Slots on no semaphore are taken and returned without blocking.
        platform::take_slot(semaphore);
        platform::return_slot(semaphore);
    }
}

TEST(NamedSemaphore, ReleaseNeverRaisesTheCountAboveItsMaximum) {
    auto semaphore = NamedSemaphore::open("ceiling", 2, 2);
    semaphore->release();
    EXPECT_EQ(semaphore->available(), 2);
    semaphore->acquire();
    semaphore->acquire();
    EXPECT_EQ(semaphore->available(), 0);
    semaphore->release();
    // Two acquires then three releases: the third release finds the count back at 2 and leaves it
    // there.
    semaphore->release();
    semaphore->release();
    EXPECT_EQ(semaphore->available(), 2);
}

TEST(NamedSemaphore, AcquireWaitsForASlotReturnedByAnotherHolder) {
    auto semaphore = NamedSemaphore::open("wait", 1, 1);
    semaphore->acquire();
    std::atomic<bool> got_slot{false};
    std::thread other([&] {
        // The thread opens the name itself rather than sharing the pointer, so it waits on the
        // semaphore found by name.
        auto same = NamedSemaphore::open("wait", 1, 1);
        same->acquire();
        got_slot = true;
        same->release();
    });
    // The sleep gives the thread time to reach acquire and wait on the slot the main thread holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got_slot);
    semaphore->release();
    other.join();
    EXPECT_TRUE(got_slot);
    EXPECT_EQ(semaphore->available(), 1);
}

} // namespace
