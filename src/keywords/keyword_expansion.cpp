#include "keywords/keyword_expansion.h"

#include "platform/ui_hand_over.h"

namespace keywords {

KeywordExpansion::KeywordExpansion(KeywordBoxes& boxes, std::string suggest_host)
    : boxes_(boxes), suggest_host_(std::move(suggest_host)), receiver_(std::make_unique<QObject>()),
      thread_([this](std::stop_token stop) { run(stop); }) {}

KeywordExpansion::~KeywordExpansion() {
    thread_.request_stop();
    thread_.join();
}

void KeywordExpansion::expand_keywords() {
    const std::string main_keywords = boxes_.main_keywords();
    if (main_keywords.empty())
        return;
    std::vector<std::string> lines = main_keyword_lines(main_keywords);
    pending_ += static_cast<int>(lines.size());
    {
        std::lock_guard guard(mutex_);
        for (std::string& line : lines)
            waiting_.push_back(std::move(line));
    }
    wake_.notify_one();
}

void KeywordExpansion::run(const std::stop_token& stop) {
    for (;;) {
        std::string keyword;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); }))
                return;
            keyword = std::move(waiting_.front());
            waiting_.pop_front();
        }
        SuggestionAnswer answer = ask_for_suggestions(suggest_host_, keyword, stop);
        if (stop.stop_requested())
            return;
        platform::post_call(receiver_.get(), [this, answer = std::move(answer)] {
            --pending_;
            take_suggestions(boxes_, answer);
        });
    }
}

} // namespace keywords
