#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds of `interval` units, truncated toward zero; units other than 1..3 count
// as milliseconds. Not-a-number and non-positive waits are no wait at all.
double wait_milliseconds(double interval, int unit) {
    double multiplier = 1;
    if (unit == 1)
        multiplier = 1000;
    else if (unit == 2)
        multiplier = 60000;
    else if (unit == 3)
        multiplier = 3600000;
    const double ms = std::trunc(interval * multiplier * 10000) / 10000;
    if (std::isnan(ms) || ms <= 0)
        return 0;
    return ms;
}

Clock::time_point deadline_after(double ms) {
    // Far-future waits are capped at about a century so the time point cannot overflow.
    const double capped = std::min(ms, 3.0e12);
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(capped));
}

// Keeps dispatching the UI thread's events until `deadline`, without a timer: used when
// no timer can be made.
void pump_until(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto left = deadline - Clock::now();
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(5)));
    }
}

void wait_on_ui_thread(Clock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        bool timed_out = false;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timed_out = true;
            loop.quit();
        });
        timer.start(static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (!timer.isActive()) {
            pump_until(deadline);
            return;
        }
        loop.exec();
        // Leaving early means the application is quitting (exit() ends every loop).
        if (!timed_out)
            return;
    }
}

// One hand-over of work to the UI thread. The waiting thread owns `work`; the UI thread
// runs it only while the waiter still waits.
struct Call {
    enum class Stage { pending, running, done, dropped };
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::pending;
    const std::function<void()>* work = nullptr;
    std::exception_ptr failure;
};

// Travels inside the posted event. If the event is destroyed unrun (the application
// is going away), its destructor frees the waiter instead of leaving it blocked.
struct Ticket {
    explicit Ticket(std::shared_ptr<Call> c) : call(std::move(c)) {}
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    std::shared_ptr<Call> call;
    ~Ticket() {
        std::lock_guard guard(call->mutex);
        if (call->stage == Call::Stage::pending) {
            call->stage = Call::Stage::dropped;
            call->changed.notify_all();
        }
    }
};

void run_ticket(Ticket& ticket) {
    Call& call = *ticket.call;
    {
        std::lock_guard guard(call.mutex);
        if (call.stage != Call::Stage::pending)
            return;
        call.stage = Call::Stage::running;
    }
    std::exception_ptr failure;
    try {
        (*call.work)();
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard guard(call.mutex);
    call.failure = failure;
    call.stage = Call::Stage::done;
    call.changed.notify_all();
}

// Hand-overs travel as our own event to a receiver that lives on the UI thread. The
// event is built, and its ticket stored, before the hand-over lock is released; the UI
// thread takes that lock before it reads the ticket. Qt's own queue does the same
// ordering, but inside a library that thread checkers cannot see into.
std::mutex& hand_over_mutex() {
    static std::mutex mutex;
    return mutex;
}

QEvent::Type hand_over_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class HandOverEvent : public QEvent {
public:
    explicit HandOverEvent(std::shared_ptr<Ticket> ticket) : QEvent(hand_over_type()), ticket_(std::move(ticket)) {
        std::lock_guard guard(hand_over_mutex());
    }
    // Destroyed unrun when the application goes away: the ticket then frees the waiter.
    ~HandOverEvent() override {
        std::lock_guard guard(hand_over_mutex());
        ticket_.reset();
    }
    // Read under the hand-over lock only.
    const std::shared_ptr<Ticket>& ticket() const { return ticket_; }

private:
    std::shared_ptr<Ticket> ticket_;
};

class HandOverReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        std::shared_ptr<Ticket> ticket;
        {
            // Even the event's type is read under the lock: the event was made on the
            // posting thread.
            std::lock_guard guard(hand_over_mutex());
            if (event->type() == hand_over_type())
                ticket = static_cast<HandOverEvent*>(event)->ticket();
        }
        if (!ticket)
            return QObject::event(event);
        run_ticket(*ticket);
        return true;
    }
};

// The receiver of `application`, made on first use and moved to the UI thread. It lives
// as long as the process: a dispatcher may still post to it while the program ends.
QObject* hand_over_receiver(QCoreApplication* application) {
    static std::mutex mutex;
    static QCoreApplication* owner = nullptr;
    static HandOverReceiver* receiver = nullptr;
    std::lock_guard guard(mutex);
    if (owner != application || !receiver) {
        receiver = new HandOverReceiver;
        receiver->moveToThread(application->thread());
        owner = application;
    }
    return receiver;
}

} // namespace

bool on_ui_thread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void pump_events() {
    if (on_ui_thread())
        QCoreApplication::processEvents();
}

bool wait_pumping(double interval, int unit) {
    const double ms = wait_milliseconds(interval, unit);
    if (on_ui_thread()) {
        if (ms <= 0)
            QCoreApplication::processEvents();
        else
            wait_on_ui_thread(deadline_after(ms));
        return true;
    }
    if (ms > 0)
        std::this_thread::sleep_until(deadline_after(ms));
    return true;
}

void run_on_ui_thread(const std::function<void()>& work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    auto call = std::make_shared<Call>();
    call->work = &work;
    QCoreApplication::postEvent(hand_over_receiver(application), new HandOverEvent(std::make_shared<Ticket>(call)));
    std::unique_lock lock(call->mutex);
    call->changed.wait(lock, [&] { return call->stage == Call::Stage::done || call->stage == Call::Stage::dropped; });
    if (call->failure)
        std::rethrow_exception(call->failure);
}

} // namespace platform
