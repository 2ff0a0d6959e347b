/*
 * Feeds main-box changes through a mutex-guarded queue to one worker thread. The worker asks each
 * queued keyword of the service list snapshotted at its change, and posts each answer through
 * receiver_. The posted lambda counts pending_ down and takes the suggestions into the boxes.
 */
#include "keywords/keyword_expansion.h"

#include "platform/ui_hand_over.h"

namespace keywords {

KeywordExpansion::KeywordExpansion(KeywordBoxes& boxes, std::string suggest_service)
    : KeywordExpansion(boxes,
                       [service = std::move(suggest_service)] { return std::vector<SuggestionService>{{.service = service}}; }) {
}

KeywordExpansion::KeywordExpansion(KeywordBoxes& boxes, Services services)
    : boxes_(boxes), services_(std::move(services)), receiver_(std::make_unique<QObject>()),
      thread_([this](std::stop_token stop) { run(stop); }) {}

// The stop request wakes a waiting worker and reaches ask_for_suggestions; joining here, before
// any member is destroyed, keeps the worker away from a freed queue or receiver_.
KeywordExpansion::~KeywordExpansion() {
    thread_.request_stop();
    thread_.join();
}

void KeywordExpansion::expand_keywords() {
    const std::string main_keywords = boxes_.main_keywords();
    if (main_keywords.empty())
        return;
    std::vector<std::string> lines = main_keyword_lines(main_keywords);
    auto services = std::make_shared<const std::vector<SuggestionService>>(services_());
    // One count per line and service: 3 lines with 2 services add 6.
    pending_ += static_cast<int>(lines.size() * services->size());
    {
        std::lock_guard guard(mutex_);
        for (std::string& line : lines)
            waiting_.push_back({std::move(line), services});
    }
    wake_.notify_one();
}

void KeywordExpansion::run(const std::stop_token& stop) {
    for (;;) {
        Waiting next;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); }))
                return;
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        for (const SuggestionService& service : *next.services) {
            SuggestionAnswer answer = ask_for_suggestions(service, next.keyword, stop);
            // An answer that returns after stop was requested is dropped without being posted.
            if (stop.stop_requested())
                return;
            platform::post_call(receiver_.get(), [this, answer = std::move(answer)] {
                --pending_;
                take_suggestions(boxes_, answer);
            });
        }
    }
}

} // namespace keywords
