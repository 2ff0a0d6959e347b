#pragma once

// One row of the result list, with what the harvest knew when it found it. Only the
// first three fields are shown or saved; the rest travel with the row for the tools
// that want them (export, deduplication by site or domain, the journal).

#include <string>

namespace results {

// Which rule found a row, beside a user rule's line number (1-based, always > 0).
inline constexpr int RULE_ENTRY_PATTERN = -1;
inline constexpr int RULE_TODAYS_LAYOUT = -2;
inline constexpr int RULE_ENGINE_LAYOUT = -3; // the built-in layouts of another engine
inline constexpr int RULE_ANY_LAYOUT = -4;    // the reader that needs no layout

struct ResultRow {
    std::string index_text{}; // column 0: the row's position at insertion, decimal
    std::string site_url{};   // column 1: "http://" + site + "/"
    std::string title{};      // column 2: the cleaned, shortened title
    std::string keyword{};    // the long-tail keyword it came from (GBK)
    int page = 0;             // result page, 1-based; 0 when unknown
    int rank = 0;             // position among the page's entries, 1-based; 0 when unknown
    int rule = 0;             // RULE_* or a user rule's line number; 0 when unknown
    std::string full_url{};   // the entry's full address when the rule gave one
    std::string engine{};     // the engine's name (GBK); empty when unknown

    bool operator==(const ResultRow&) const = default;
};

} // namespace results
