#pragma once

// The expansion of the main keyword box: every change of the box asks the suggestion
// services (of every engine chosen at that change) about every line the box holds then, one request after another on a
// thread of its own, and each answer's suggestions are appended to the long-tail box as it comes. Changes that come
// faster than answers wait their turn, in order: typing a word asks for each of its prefixes, as the box held them.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keywords/expand_keywords.h"

namespace keywords {

class KeywordExpansion {
public:
    // `boxes` outlives this object. Needs the program's QCoreApplication; answers reach
    // the boxes on the thread that made the expansion.
    KeywordExpansion(KeywordBoxes& boxes, std::string suggest_service);
    // Each change asks every service `services` gives at that change, one after another.
    using Services = std::function<std::vector<SuggestionService>()>;
    KeywordExpansion(KeywordBoxes& boxes, Services services);
    // Aborts the request under way and waits for the thread; no box is written after it.
    ~KeywordExpansion();
    KeywordExpansion(const KeywordExpansion&) = delete;
    KeywordExpansion& operator=(const KeywordExpansion&) = delete;

    // Handler of every text change of the main keyword box: queues its lines.
    void expand_keywords();
    // Keywords queued, asked or answered whose suggestions are not in the box yet.
    int pending() const { return pending_; }

private:
    void run(const std::stop_token& stop);

    struct Waiting {
        std::string keyword;
        std::shared_ptr<const std::vector<SuggestionService>> services;
    };

    KeywordBoxes& boxes_;
    const Services services_;
    int pending_ = 0; // UI thread
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Waiting> waiting_;       // guarded by mutex_
    std::unique_ptr<QObject> receiver_; // answers queued for it die with it
    std::jthread thread_;               // last: stopped and joined first
};

} // namespace keywords
