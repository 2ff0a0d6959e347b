#pragma once

// Long-tail keyword expansion: the suggestion request of one keyword and how its answer
// is read, shared by the main keyword box's expansion and the long-tail box's commands.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace keywords {

// How one suggestion request ended, for the window's run report.
struct SuggestionFetch {
    enum class Outcome {
        answered,   // an answer with a status below 400 arrived
        http_error, // the answer's status is 400 or above
        timed_out,  // the time limit passed first
        no_answer,  // no answer: refused, reset, or too large
    };
    std::string keyword; // GBK
    std::string url;
    Outcome outcome = Outcome::answered;
    int status = 0; // of the answer; 0 without one
};

// The two keyword boxes as the expansion sees them; used on the UI thread only.
class KeywordBoxes {
public:
    virtual ~KeywordBoxes() = default;
    // The main keyword box's text, GBK with CR LF between lines.
    virtual std::string main_keywords() const = 0;
    // Appends `text` at the very end of the long-tail box, never replacing what it holds.
    virtual void append_long_tail(const std::string& text) = 0;
    // Told after each suggestion request.
    virtual void suggestion_fetched(const SuggestionFetch&) {}
};

// Baidu's suggestion service as the build names it: "http://host[:port]".
std::string default_suggest_service();

// Baidu's request URL for one main keyword (GBK) at `service`.
std::string suggestion_url(std::string_view service, std::string_view keyword);

// The suggestion items of one service answer, verbatim: no JSON unescaping, no trimming.
std::vector<std::string> suggestions_from_answer(std::string_view answer);

// A suggestion service: where it is, how a keyword is asked and how an answer is read;
// Baidu's unless told otherwise.
struct SuggestionService {
    std::string service{}; // "scheme://host[:port]"
    std::string (*url)(std::string_view service, std::string_view keyword) = suggestion_url;
    std::vector<std::string> (*read)(std::string_view answer) = suggestions_from_answer;
};

// One suggestion request and what it brought.
struct SuggestionAnswer {
    SuggestionFetch fetch;
    std::vector<std::string> items; // verbatim, as suggestions_from_answer gives them
};

// Asks the service about one keyword (GBK) under the default time limit. A stop ends a
// request under way at once; its answer is then one that failed.
SuggestionAnswer ask_for_suggestions(std::string_view service, const std::string& keyword,
                                     std::stop_token stop = {});
SuggestionAnswer ask_for_suggestions(const SuggestionService& service, const std::string& keyword,
                                     std::stop_token stop = {});

// Every line of a main keyword text (CR LF between lines) as the keywords to ask about:
// blank lines included, none for an empty text.
std::vector<std::string> main_keyword_lines(const std::string& main_keywords);

// Reports one answer to the boxes and appends each of its suggestions as a line.
void take_suggestions(KeywordBoxes& boxes, const SuggestionAnswer& answer);

} // namespace keywords
