#include "keywords/expand_keywords.h"

#include "platform/event_loop.h"
#include "text/code_page.h"
#include "text/gbk.h"
#include "web/timed_fetch.h"
#include "web/url_helpers.h"

namespace keywords {

namespace {

constexpr std::string_view kQueryTail =
    "&sugmode=2&json=1&p=3&sid=8835_1461_8234_8674_8489_8057_8504_8593_8580_8783_7799_7963_8447_8736_8435_8457"
    "&req=2&bs=&cb=jQuery110202664442080056231_1410524308400&_=1410524308402";

// The list of the answer's "s" member: between "s":[" and "]}); after it.
constexpr std::string_view kListStart = R"("s":[")";
constexpr std::string_view kListEnd = R"("]});)";
constexpr std::string_view kItemSeparator = R"(",")";

SuggestionFetch fetch_outcome(const std::string& keyword, const std::string& url, const web::RawAnswer& answer) {
    SuggestionFetch fetch{keyword, url, SuggestionFetch::Outcome::answered, answer.status};
    if (fetch.status >= 400)
        fetch.outcome = SuggestionFetch::Outcome::http_error;
    else if (answer.ending == web::RawAnswer::Ending::timed_out)
        fetch.outcome = SuggestionFetch::Outcome::timed_out;
    else if (fetch.status == 0)
        fetch.outcome = SuggestionFetch::Outcome::no_answer;
    return fetch;
}

} // namespace

std::string default_suggest_host() {
    return SITEHARVEST_SUGGEST_HOST;
}

std::string suggestion_url(std::string_view suggest_host, std::string_view keyword) {
    std::string url = "http://";
    url += suggest_host;
    url += "/su?wd=";
    url += text::url_encode(keyword, platform::pump_events);
    url += kQueryTail;
    return url;
}

std::vector<std::string> suggestions_from_answer(std::string_view answer) {
    const std::string list = web::text_between(text::up_to_zero(answer), kListStart, kListEnd);
    return text::split(list, kItemSeparator);
}

void expand_keywords(KeywordBoxes& boxes, const std::string& suggest_host) {
    const std::string main_keywords = boxes.main_keywords();
    if (main_keywords.empty())
        return;
    for (const std::string& keyword : text::split(main_keywords, "\r\n")) {
        web::RawRequest request;
        request.url = suggestion_url(suggest_host, keyword);
        const web::RawAnswer answer = web::fetch_in_time(request, web::default_time_limit());
        boxes.suggestion_fetched(fetch_outcome(keyword, request.url, answer));
        const std::vector<std::string> items = suggestions_from_answer(answer.body);
        platform::pump_events();
        for (const std::string& item : items) {
            boxes.append_long_tail(item + "\r\n");
            platform::pump_events();
        }
    }
}

} // namespace keywords
