// 百度, the default engine: its mobile result pages, read by the entry pattern and the
// rule for its layout of today, and its suggestion service.

#include "engines/engine_list.h"
#include "harvest/search_service.h"
#include "keywords/expand_keywords.h"

namespace engines {

const EngineProfile& baidu_engine() {
    static const EngineProfile profile = {
        .short_name = "baidu",
        .name_utf8 = "百度",
        .search_service = harvest::default_search_service(),
        .suggest_service = keywords::default_suggest_service(),
        .page_url = harvest::result_page_url,
        .page_headers = {},
        .read_entries = harvest::baidu_entries,
        .marks = harvest::baidu_page_marks(),
        .suggestion_url = keywords::suggestion_url,
        .read_suggestions = keywords::suggestions_from_answer,
        .default_engine = true,
    };
    return profile;
}

} // namespace engines
