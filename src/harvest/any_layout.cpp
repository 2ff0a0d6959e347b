/*
 * Lists a page's entries with the page reader that knows no layout. The text and the address go in
 * as UTF-8, and each result's address and title come back as GBK. A result whose address yields no
 * site is dropped.
 */
#include "harvest/any_layout.h"

#include "page_reader/read_results.h"
#include "results/result_row.h"
#include "text/code_page.h"

namespace harvest {

FoundEntries any_layout_entries(std::string_view page_text, std::string_view page_address) {
    const page_reader::PageReading reading =
        page_reader::read_results_text(text::ansi_to_utf8(page_text), text::ansi_to_utf8(page_address));
    FoundEntries found;
    found.redirects_skipped = reading.hidden_targets;
    for (const page_reader::ReadResult& result : reading.results) {
        const std::string address = text::utf8_to_ansi(result.address);
        const std::optional<std::string> site = site_from_address(address);
        if (!site)
            continue;
        found.entries.push_back({site_from_display(*site), clean_title(text::utf8_to_ansi(result.title)), address});
    }
    // With no entries left, the rule keeps its default of 0.
    if (!found.entries.empty())
        found.rule = results::RULE_ANY_LAYOUT;
    return found;
}

} // namespace harvest
