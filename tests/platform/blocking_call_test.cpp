/*
 * Checks call_blocking, which runs a function on the thread that owns a QObject and blocks the
 * calling thread until that call is over. In each test a worker thread makes the call while the
 * test's own thread is the receiver's thread. The first test has that thread pump events, so the
 * queued call runs there and its writes can be read back on the worker. The second test throws the
 * queued call away instead, and checks that the worker is still released.
 */
#include "support/blocking_call.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/core_application.h"

namespace {

// Keeps the UI thread dispatching until `done` holds.
template <typename Done> void pump_until(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(BlockingCall, RunsOnTheObjectsThreadAndReturnsOnceItHasRun) {
    test_support::ensure_core_application();
    QObject receiver;
    const QThread* ui = QThread::currentThread();
    std::atomic<bool> worker_done{false};
    const QThread* ran_on = nullptr;
    std::string seen;
    std::thread worker([&] {
        std::string text;
        auto work = [&] {
            ran_on = QThread::currentThread();
            text = "written there";
        };
        test_support::call_blocking(&receiver, work);
        seen = text; // what the call wrote, read here once it returned
        worker_done = true;
    });
    // Without this pumping the queued call would never be dispatched, the worker would stay
    // blocked and join would hang.
    pump_until([&] { return worker_done.load(); });
    worker.join();
    EXPECT_EQ(ran_on, ui);
    EXPECT_EQ(seen, "written there");
}

TEST(BlockingCall, ACallDroppedUnrunFreesItsWaiter) {
    test_support::ensure_core_application();
    // What happens to the pending calls of an object that goes away.
    QObject receiver;
    std::atomic<bool> worker_done{false};
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        auto work = [&] { ran = true; };
        test_support::call_blocking(&receiver, work);
        worker_done = true;
    });
    // Each pass drops the receiver's queued meta-call events, so `work` is never dispatched. The
    // worker can end only if call_blocking returns once its call has been discarded.
    while (!worker_done)
        QCoreApplication::removePostedEvents(&receiver, QEvent::MetaCall);
    worker.join();
    EXPECT_FALSE(ran);
}

} // namespace
