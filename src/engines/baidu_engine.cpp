// 百度, today's engine: its requests and rules are the harvester's and the keyword
// expansion's own, unchanged.

#include "engines/engine_list.h"
#include "harvest/search_host.h"
#include "keywords/expand_keywords.h"

namespace engines {

namespace {

std::string page_url(std::string_view host, std::string_view encoded_keyword, int page) {
    return harvest::result_page_url(host, encoded_keyword, page);
}

std::string suggestion_url(std::string_view host, std::string_view keyword) {
    return keywords::suggestion_url(host, keyword);
}

std::vector<std::string> read_suggestions(std::string_view answer) {
    return keywords::suggestions_from_answer(answer);
}

} // namespace

const EngineProfile& baidu_engine() {
    static const EngineProfile profile = {
        .short_name = "baidu",
        .name_utf8 = "百度",
        .search_service = harvest::default_search_host(),
        .suggest_service = keywords::default_suggest_host(),
        .page_url = page_url,
        .page_headers = {},
        .read_entries = nullptr,
        .marks = harvest::todays_engine_marks(),
        .suggestion_url = suggestion_url,
        .read_suggestions = read_suggestions,
    };
    return profile;
}

} // namespace engines
