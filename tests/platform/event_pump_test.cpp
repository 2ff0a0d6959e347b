/*
 * Tests wait_pumping and run_on_ui_thread against one QCoreApplication that a global gtest
 * environment creates on the main thread before any test runs. The main thread is the UI thread
 * throughout. On that thread, wait_pumping handles events for its whole interval, while off it the
 * thread simply sleeps. run_on_ui_thread runs its work directly when called on the UI thread. From
 * a worker it blocks until the UI thread has run the work, so those tests keep the main thread
 * dispatching through pump_until until the worker signals that it is done.
 */
#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One application for the whole test program, made on the main thread.
class ApplicationEnvironment : public testing::Environment {
public:
    // Creates an application only when none exists yet, so application_ stays null if one was
    // already there.
    void SetUp() override {
        if (!QCoreApplication::instance())
            application_ = new QCoreApplication(argc_, argv_);
    }
    // Deletes only the application this environment made; deleting a null pointer does nothing.
    void TearDown() override {
        delete application_;
        application_ = nullptr;
    }

private:
    // argc and argv are members because QCoreApplication keeps references to them, so they must
    // live as long as the application does.
    int argc_ = 1;
    char name_[16] = "test_platform";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication* application_ = nullptr;
};

// Registration runs during static initialisation, before main; gtest takes ownership of the
// environment and calls SetUp before the first test.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

long long elapsed_ms(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Keeps the UI thread dispatching until `done` holds.
template <typename Done> void pump_until(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(WaitPumping, OnTheUiThreadWaitsItsTimeWhileHandlingEvents) {
    ASSERT_TRUE(platform::on_ui_thread());
    bool handled = false;
    QTimer::singleShot(20, [&] { handled = true; });
    const auto start = Clock::now();
    // With the default unit, 150 is expected to take at least 150 ms. The 20 ms timer must fire
    // during the wait, which shows that events were handled rather than the thread being blocked.
    EXPECT_TRUE(platform::wait_pumping(150));
    EXPECT_GE(elapsed_ms(start), 150);
    EXPECT_TRUE(handled);
}

TEST(WaitPumping, NestedWaitsEachEndAfterTheirOwnTime) {
    long long inner_elapsed = -1;
    // The timer fires inside the outer wait's event processing, so the inner wait runs nested
    // within it.
    QTimer::singleShot(0, [&] {
        const auto inner_start = Clock::now();
        // With unit 1, 0.1 is held to at least 100 ms, twice the outer wait's 50 ms.
        platform::wait_pumping(0.1, 1);
        inner_elapsed = elapsed_ms(inner_start);
    });
    const auto start = Clock::now();
    platform::wait_pumping(50);
    // The outer wait returns only once the nested one it contains has ended.
    EXPECT_GE(inner_elapsed, 100);
    EXPECT_GE(elapsed_ms(start), 100);
}

TEST(WaitPumping, OffTheUiThreadSleepsInTheGivenUnit) {
    long long elapsed = -1;
    bool on_ui = true;
    std::thread worker([&] {
        on_ui = platform::on_ui_thread();
        const auto start = Clock::now();
        // Off the UI thread, 0.2 with unit 1 is held to at least 200 ms.
        platform::wait_pumping(0.2, 1);
        elapsed = elapsed_ms(start);
    });
    worker.join();
    EXPECT_FALSE(on_ui);
    EXPECT_GE(elapsed, 200);
}

TEST(WaitPumping, WaitsWithNothingToWaitForReturnAtOnce) {
    // An hour in the past or not-a-number must not become an endless or huge wait.
    for (double interval : {0.0, -1.0, -1e300, std::nan("")}) {
        // No duration is checked here; the test only needs each call to return, on the UI thread
        // with true and on the worker at all.
        EXPECT_TRUE(platform::wait_pumping(interval, 3));
        std::thread worker([interval] { platform::wait_pumping(interval, 3); });
        worker.join();
    }
}

TEST(RunOnUiThread, RunsTheWorkOnTheUiThreadAndReturnsWhenItIsDone) {
    const QThread* ui = QThread::currentThread();
    std::atomic<bool> worker_done{false};
    const QThread* ran_on = nullptr;
    bool finished_before_return = false;
    std::thread worker([&] {
        bool finished = false;
        platform::run_on_ui_thread([&] {
            ran_on = QThread::currentThread();
            finished = true;
        });
        // `finished` is read after run_on_ui_thread has returned, so it is true only if the work
        // completed before the call returned.
        finished_before_return = finished;
        worker_done = true;
    });
    pump_until([&] { return worker_done.load(); });
    worker.join();
    EXPECT_EQ(ran_on, ui);
    EXPECT_TRUE(finished_before_return);
}

TEST(RunOnUiThread, OnTheUiThreadRunsDirectly) {
    bool ran = false;
    platform::run_on_ui_thread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(RunOnUiThread, PassesAFailureBackToTheCaller) {
    std::atomic<bool> worker_done{false};
    bool caught = false;
    std::thread worker([&] {
        try {
            // The exception is thrown on the UI thread but is expected to surface here, on the
            // worker that made the call.
            platform::run_on_ui_thread([] { throw std::runtime_error("no"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        worker_done = true;
    });
    pump_until([&] { return worker_done.load(); });
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(RunOnUiThread, AHandOverDiscardedUnrunFreesTheWaitingThread) {
    // What happens to pending events when the application goes away.
    std::atomic<bool> worker_done{false};
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        platform::run_on_ui_thread([&] { ran = true; });
        worker_done = true;
    });
    // Posted events are dropped for every receiver, repeatedly, until the worker is released
    // without the work ever having run.
    while (!worker_done)
        QCoreApplication::removePostedEvents(nullptr, 0); // every pending event goes, unrun
    worker.join();
    EXPECT_FALSE(ran);
}

} // namespace
