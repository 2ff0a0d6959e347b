#include "keywords/expansion_job.h"

#include <QMetaObject>
#include <QObject>

#include "platform/thread_marks.h"

namespace keywords {

namespace {

using Clock = std::chrono::steady_clock;

// The address both ends of a hand-over mark. A fixed one: reading a channel kept in the
// call would itself come before the mark that orders it.
const char hand_over_channel = 0;

// A call made on the job's thread and run, or let go of unrun, on the receiver's: what
// it carries is marked handed over where it is made or copied, and received before it
// runs or is destroyed, for thread checkers that cannot see into Qt's queue.
class MarkedCall {
public:
    explicit MarkedCall(std::function<void()> call) : call_(std::move(call)) {
        platform::mark_handed_over(&hand_over_channel);
    }
    MarkedCall(const MarkedCall& other) : call_(other.call_) { platform::mark_handed_over(&hand_over_channel); }
    MarkedCall& operator=(const MarkedCall&) = delete;
    ~MarkedCall() { platform::mark_received(&hand_over_channel); }

    void operator()() const {
        platform::mark_received(&hand_over_channel);
        call_();
        // Qt may let go of the last copy on the job's thread: it shares the call until
        // its posting returns.
        platform::mark_handed_over(&hand_over_channel);
    }

private:
    std::function<void()> call_;
};

} // namespace

ExpansionJob::ExpansionJob(std::vector<std::string> queries, std::string suggest_host, ExpansionCalls calls,
                           ExpansionPace pace)
    : queries_(std::move(queries)), suggest_host_(std::move(suggest_host)), calls_(std::move(calls)), pace_(pace),
      receiver_(std::make_unique<QObject>()), thread_([this](std::stop_token token) { run(token); }) {}

ExpansionJob::~ExpansionJob() {
    // The thread goes first (stopped and joined), then the receiver with any call still
    // queued for it.
    thread_.request_stop();
    thread_.join();
}

void ExpansionJob::stop() {
    {
        std::lock_guard guard(mutex_);
        stop_asked_ = true;
    }
    wake_.notify_all();
}

void ExpansionJob::hand_over(std::function<void()> call) {
    QMetaObject::invokeMethod(receiver_.get(), MarkedCall(std::move(call)), Qt::QueuedConnection);
}

void ExpansionJob::run(const std::stop_token& token) {
    const int planned = static_cast<int>(queries_.size());
    Clock::time_point next_start = Clock::now();
    int failures_in_a_row = 0;
    for (int done = 0; done < planned;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, token, next_start, [this] { return stop_asked_; });
            if (token.stop_requested())
                return;
            if (stop_asked_) {
                hand_over([this] { calls_.ended(ExpansionEnd::stopped); });
                return;
            }
        }
        next_start = Clock::now() + pace_.between_starts;
        SuggestionAnswer answer = ask_for_suggestions(suggest_host_, queries_[static_cast<std::size_t>(done)], token);
        if (token.stop_requested())
            return;
        ++done;
        failures_in_a_row = answer.fetch.outcome == SuggestionFetch::Outcome::answered ? 0 : failures_in_a_row + 1;
        hand_over([this, answer = std::move(answer), progress = ExpansionProgress{done, planned}] {
            calls_.answered(answer, progress);
        });
        if (failures_in_a_row >= pace_.failures_to_give_up) {
            hand_over([this] { calls_.ended(ExpansionEnd::gave_up); });
            return;
        }
    }
    hand_over([this] { calls_.ended(ExpansionEnd::finished); });
}

} // namespace keywords
