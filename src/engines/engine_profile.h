#pragma once

// What the tool knows of one search engine, all in one shape: how its suggestion service
// is asked and read, how its result pages are requested and read, and how its pages say
// that it found nothing or wants a verification. One file per engine fills one.

#include <string>
#include <string_view>
#include <vector>

#include "harvest/entry_rules.h"
#include "harvest/page_class.h"
#include "harvest/page_source.h"
#include "keywords/expand_keywords.h"
#include "web/browser_headers.h"

namespace engines {

// The browser headers the engines whose pages are made for one send.
using web::DESKTOP_BROWSER_HEADERS;
using web::MOBILE_BROWSER_HEADERS;

struct EngineProfile {
    std::string_view short_name; // ASCII, for the command line: "baidu", "sogou", ...
    std::string_view name_utf8;  // as the window shows it: "百度", "搜狗", ...

    // Where its services are, from the build's cache variables: "scheme://host[:port]".
    std::string search_service;
    std::string suggest_service;

    // The request of result page `page` (0-based) for an already percent-encoded keyword
    // (UTF-8 bytes), and the header lines sent with it (none: the tool's usual ones).
    std::string (*page_url)(std::string_view service, std::string_view encoded_keyword, int page) = nullptr;
    web::HeaderLines page_headers;

    // The entries the engine's own layouts give on a page (GBK), in page order. Entries
    // whose only address is the engine's own redirect are left out and counted.
    harvest::BuiltInRules read_entries = nullptr;

    // The marks of its verification and no-results pages.
    harvest::PageMarks marks;
    // A later page that repeats page 1's entries is the engine's way of refusing.
    bool repeated_first_page_is_blocked = false;

    // The suggestion request for a keyword (GBK), and the suggestions of an answer (GBK).
    std::string (*suggestion_url)(std::string_view service, std::string_view keyword) = nullptr;
    std::vector<std::string> (*read_suggestions)(std::string_view answer) = nullptr;

    // No layout of its own (an engine the user added): its pages are read by the reader
    // that needs none.
    bool any_layout_only = false;

    // The engine the tool was first built for: the rows it lists name no engine and the
    // user's rules that name none apply to it, as before there were others.
    bool default_engine = false;

    // Its suggestion service at `service` (its own address when empty).
    keywords::SuggestionService suggestion_service(std::string service = {}) const {
        return {.service = service.empty() ? suggest_service : std::move(service),
                .url = suggestion_url,
                .read = read_suggestions};
    }

    // How the harvester asks it for its pages and reads them.
    harvest::PageSource page_source() const {
        return {.page_url = page_url,
                .headers = page_headers,
                .built_in = read_entries,
                .marks = &marks,
                .repeated_first_page_is_blocked = repeated_first_page_is_blocked,
                .any_layout_only = any_layout_only};
    }
};

} // namespace engines
