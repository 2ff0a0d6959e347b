#pragma once

// The two keyword boxes as plain texts, and suggestion answers as the service sends them.

#include <string>
#include <string_view>
#include <vector>

#include "keywords/expand_keywords.h"
#include "keywords/keyword_expansion.h"
#include "support/pump_until.h"

namespace keywords_test {

class FakeBoxes : public keywords::KeywordBoxes {
public:
    std::string main;
    std::string long_tail;
    std::string main_keywords() const override { return main; }
    void append_long_tail(const std::string& text) override { long_tail += text; }
    void suggestion_fetched(const keywords::SuggestionFetch& fetch) override { fetches.push_back(fetch); }
    std::vector<keywords::SuggestionFetch> fetches;
};

// One change of the main keyword box, expanded to the end: every line asked and every
// answer in the boxes, the suggestion service at `host_port` over http. False when it
// did not end within the time limit.
inline bool expand_and_wait(keywords::KeywordBoxes& boxes, const std::string& host_port) {
    keywords::KeywordExpansion expansion(boxes, "http://" + host_port);
    expansion.expand_keywords();
    return test_support::pump_until([&] { return expansion.pending() == 0; });
}

// A JSONP answer whose "s" list, the object's last member, holds `list`.
inline std::string jsonp(std::string_view list) {
    return "jQuery110202664442080056231_1410524308400({q:\"a\",p:false,\"s\":[" + std::string(list) + "]});";
}

} // namespace keywords_test
