#pragma once

// The expansion of the main keyword box: every change of the box asks the suggestion
// service about every line the box holds then, one request after another on a thread of
// its own, and each answer's suggestions are appended to the long-tail box as it comes.
// Changes that come faster than answers wait their turn, in order: typing a word asks
// for each of its prefixes, as the box held them.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "keywords/expand_keywords.h"

namespace keywords {

class KeywordExpansion {
public:
    // `boxes` outlives this object. Needs the program's QCoreApplication; answers reach
    // the boxes on the thread that made the expansion.
    KeywordExpansion(KeywordBoxes& boxes, std::string suggest_host);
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

    KeywordBoxes& boxes_;
    const std::string suggest_host_;
    int pending_ = 0; // UI thread
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::string> waiting_;   // guarded by mutex_
    std::unique_ptr<QObject> receiver_; // answers queued for it die with it
    std::jthread thread_;               // last: stopped and joined first
};

} // namespace keywords
