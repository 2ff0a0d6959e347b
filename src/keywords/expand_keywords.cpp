/*
 * Builds a keyword's request URL, fetches it under the default time limit, sorts how the request
 * ended, and cuts the answer's list into items by plain text search. SuggestionService carries the
 * URL builder and the reader as function pointers, so ask_for_suggestions works unchanged for any
 * service given both. take_suggestions passes one answer to the keyword boxes: first its fetch
 * report, then each item as a line.
 */
#include "keywords/expand_keywords.h"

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

// Checks run in order: status 400 or above wins even when the limit passed; a timeout counts as
// timed_out before status 0 is taken as no answer.
SuggestionFetch::Outcome suggestion_outcome(const web::RawAnswer& answer) {
    if (answer.status >= 400)
        return SuggestionFetch::Outcome::http_error;
    if (answer.ending == web::RawAnswer::Ending::timed_out)
        return SuggestionFetch::Outcome::timed_out;
    if (answer.status == 0)
        return SuggestionFetch::Outcome::no_answer;
    return SuggestionFetch::Outcome::answered;
}

} // namespace

std::string default_suggest_service() {
    // Its requests have always gone out as plain http.
    return "http://" SITEHARVEST_SUGGEST_HOST;
}

std::string suggestion_url(std::string_view service, std::string_view keyword) {
    std::string url(service);
    url += "/su?wd=";
    // The keyword's bytes go to url_encode as they are, in GBK.
    url += text::url_encode(keyword);
    url += kQueryTail;
    return url;
}

std::vector<std::string> suggestions_from_answer(std::string_view answer) {
    // For an answer holding "s":["a","b"]}); the text between the markers is a","b, and splitting
    // on "," gives a and b.
    const std::string list = web::text_between(text::up_to_zero(answer), kListStart, kListEnd);
    return text::split(list, kItemSeparator);
}

SuggestionAnswer ask_for_suggestions(std::string_view service, const std::string& keyword, std::stop_token stop) {
    return ask_for_suggestions(SuggestionService{.service = std::string(service)}, keyword, std::move(stop));
}

SuggestionAnswer ask_for_suggestions(const SuggestionService& service, const std::string& keyword,
                                     std::stop_token stop) {
    web::RawRequest request;
    request.url = service.url(service.service, keyword);
    const web::RawAnswer answer = web::fetch_in_time(request, web::default_time_limit(), std::move(stop));
    // Items are read from the body whatever the outcome, so a failed request usually brings none.
    return {{keyword, request.url, suggestion_outcome(answer), answer.status}, service.read(answer.body)};
}

std::vector<std::string> main_keyword_lines(const std::string& main_keywords) {
    return text::split(main_keywords, "\r\n");
}

void take_suggestions(KeywordBoxes& boxes, const SuggestionAnswer& answer) {
    boxes.suggestion_fetched(answer.fetch);
    // Each item gets its own CR LF, so the box's last line ends too.
    for (const std::string& item : answer.items)
        boxes.append_long_tail(item + "\r\n");
}

} // namespace keywords
