#pragma once

// Result pages of the old mobile layout, as the search service sends them (UTF-8), and
// what a test reads back from a recorded result-page request.

#include <string>
#include <string_view>
#include <vector>

#include "support/fake_http_server.h"

namespace test_support {

// The parts of an entry that tests vary: the site span, the title between "&#160;" and
// "</a>", what the link shows before "&#160;" (the rank) and the abstract.
struct EntryParts {
    std::string_view site;
    std::string_view title = "Title";
    std::string_view lead = "1.";
    std::string_view abstract = "abstract";
};

// One entry on a line of its own. Its line's first ">" closes the entry's own
// <div class="result">, so the entry pattern's group 1 is `<a href="/x">` and the lead.
std::string result_entry(const EntryParts& parts);
std::string result_entry(std::string_view site, std::string_view title = "Title");

// A page with one entry per site, each with the same title.
std::string result_page(const std::vector<std::string>& sites, std::string_view title = "Title");

// The page offset ("&pn=") of a result-page request target; -1 when it has none.
int offset_of(std::string_view target);
int offset_of(const RecordedRequest& request);

// The encoded keyword ("&word=") of a result-page request; "?" when it has none.
std::string word_of(const RecordedRequest& request);

} // namespace test_support
