#pragma once

// One run of a long-tail expansion command: its queries asked one after another on a
// thread of its own, at a steady pace, each answer handed to the thread that started it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keywords/expand_keywords.h"

class QObject;

namespace keywords {

// Requests made of those planned.
struct ExpansionProgress {
    int done = 0;
    int planned = 0;
};

struct ExpansionPace {
    std::chrono::milliseconds between_starts{200}; // from one request's start to the next one's
    int failures_to_give_up = 5;                   // failed requests in a row that end the job
};

enum class ExpansionEnd {
    finished, // every query was asked
    stopped,  // stop() came first
    gave_up,  // too many requests failed in a row
};

// Called on the thread that made the job, by its event loop, in the order things happened.
struct ExpansionCalls {
    std::function<void(const SuggestionAnswer& answer, ExpansionProgress progress)> answered;
    std::function<void(ExpansionEnd end)> ended;
};

class ExpansionJob {
public:
    // Starts at once. Needs the program's QCoreApplication.
    ExpansionJob(std::vector<std::string> queries, std::string suggest_service, ExpansionCalls calls,
                 ExpansionPace pace = {});
    // Every query of every service, query by query.
    ExpansionJob(std::vector<std::string> queries, std::vector<SuggestionService> services, ExpansionCalls calls,
                 ExpansionPace pace = {});
    // Aborts the request under way and waits for the thread; no call comes after it, not
    // even `ended`.
    ~ExpansionJob();
    ExpansionJob(const ExpansionJob&) = delete;
    ExpansionJob& operator=(const ExpansionJob&) = delete;

    // No further request once the one under way has been answered; `ended` follows.
    void stop();

private:
    void run(const std::stop_token& token);
    // Carries `call` out on the job's own thread of calls, unless the job is gone by then.
    void hand_over(std::function<void()> call);

    const std::vector<std::string> queries_;
    const std::vector<SuggestionService> services_;
    const ExpansionCalls calls_;
    const ExpansionPace pace_;
    std::unique_ptr<QObject> receiver_; // queued calls to it die with it
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool stop_asked_ = false; // guarded by mutex_
    std::jthread thread_;     // last: stopped and joined first
};

} // namespace keywords
