/*
 * Runs the suggestion requests on its own jthread: each query is asked of every service in turn,
 * starts spaced by pace_.between_starts. Each answer, with its progress, is posted through
 * receiver_, so calls_ runs on the receiver's thread rather than this one. stop() ends the run at
 * the next wait with ended(stopped); the destructor's stop request ends it with no further call. A
 * run of failed requests as long as failures_to_give_up ends it with gave_up, otherwise it posts
 * finished after the last.
 */
#include "keywords/expansion_job.h"

#include <QObject>

#include "platform/ui_hand_over.h"

namespace keywords {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

ExpansionJob::ExpansionJob(std::vector<std::string> queries, std::string suggest_service, ExpansionCalls calls,
                           ExpansionPace pace)
    : ExpansionJob(std::move(queries), std::vector<SuggestionService>{{.service = std::move(suggest_service)}},
                   std::move(calls), pace) {}

ExpansionJob::ExpansionJob(std::vector<std::string> queries, std::vector<SuggestionService> services,
                           ExpansionCalls calls, ExpansionPace pace)
    : queries_(std::move(queries)), services_(std::move(services)), calls_(std::move(calls)), pace_(pace),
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
    platform::post_call(receiver_.get(), std::move(call));
}

void ExpansionJob::run(const std::stop_token& token) {
    const int service_count = static_cast<int>(services_.size());
    // For 3 queries and 2 services this is 6 requests; with no services it is 0, the loop never
    // runs and finished is posted at once.
    const int planned = static_cast<int>(queries_.size()) * service_count;
    Clock::time_point next_start = Clock::now();
    int failures_in_a_row = 0;
    for (int done = 0; done < planned;) {
        {
            std::unique_lock lock(mutex_);
            // Returns at next_start, on stop(), or on the token's stop; the token is checked first
            // so a job being destroyed posts nothing.
            wake_.wait_until(lock, token, next_start, [this] { return stop_asked_; });
            if (token.stop_requested())
                return;
            if (stop_asked_) {
                hand_over([this] { calls_.ended(ExpansionEnd::stopped); });
                return;
            }
        }
        // Spacing is counted from this start: with 1 s between starts and a 300 ms request, the
        // next one waits 700 ms.
        next_start = Clock::now() + pace_.between_starts;
        SuggestionAnswer answer = ask_for_suggestions(services_[static_cast<std::size_t>(done % service_count)],
                                                      queries_[static_cast<std::size_t>(done / service_count)], token);
        // A stop during the request discards its answer unreported.
        if (token.stop_requested())
            return;
        ++done;
        // Any outcome but answered counts as a failure; an answer in between resets the count to
        // 0.
        failures_in_a_row = answer.fetch.outcome == SuggestionFetch::Outcome::answered ? 0 : failures_in_a_row + 1;
        hand_over([this, answer = std::move(answer), progress = ExpansionProgress{done, planned}] {
            calls_.answered(answer, progress);
        });
        // The answer that reaches the limit is posted before gave_up, so the caller sees it.
        if (failures_in_a_row >= pace_.failures_to_give_up) {
            hand_over([this] { calls_.ended(ExpansionEnd::gave_up); });
            return;
        }
    }
    hand_over([this] { calls_.ended(ExpansionEnd::finished); });
}

} // namespace keywords
