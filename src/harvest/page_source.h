#pragma once

// How the harvester asks an engine for its result pages and reads them; the engine
// profiles give one each.

#include <string>
#include <string_view>

#include "harvest/entry_rules.h"
#include "harvest/page_class.h"
#include "web/browser_headers.h"

namespace harvest {

struct PageSource {
    // The request of page `page` (0-based) at `service` ("scheme://host[:port]") for a
    // percent-encoded keyword.
    std::string (*page_url)(std::string_view service, std::string_view encoded_keyword, int page) = nullptr;
    web::HeaderLines headers{};      // header lines sent with it; none: the usual ones
    BuiltInRules built_in = nullptr; // the engine's own layouts
    const PageMarks* marks = nullptr;
    // A later page that repeats page 1's entries is a refusal.
    bool repeated_first_page_is_blocked = false;
    // An engine with no layout of its own: every page is read by the reader that needs
    // none (after the user's rules), and not counted as a layout it failed to recognise.
    bool any_layout_only = false;
};

} // namespace harvest
