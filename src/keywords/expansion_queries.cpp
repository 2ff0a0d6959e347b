/*
 * Turns the two boxes' texts into the query lists of the expansion commands and filters
 * suggestions down to those the long-tail box lacks; each list keeps first-seen order and skips
 * repeats through a hash set of what was already taken.
 */
#include "keywords/expansion_queries.h"

#include <unordered_set>

#include "text/gbk.h"

namespace keywords {

namespace {

// The box's lines once each, blank ones as the empty text, in their order.
std::vector<std::string> distinct_lines(std::string_view box_text) {
    std::vector<std::string> lines;
    std::unordered_set<std::string> seen;
    // Only blank lines are normalised, to the empty text; other lines are kept and compared
    // untrimmed, so "shoe" and " shoe" stay two queries.
    for (std::string& line : text::split(box_text, "\r\n")) {
        if (text::trimmed(line).empty())
            line.clear();
        if (seen.insert(line).second)
            lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

std::vector<std::string> further_queries(std::string_view long_tail_text) {
    return distinct_lines(long_tail_text);
}

std::vector<std::string> letter_queries(std::string_view main_text) {
    static constexpr std::string_view suffixes = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> queries;
    for (const std::string& line : distinct_lines(main_text)) {
        // Iterating the string_view yields its 36 characters and no terminator: "shoe" gives
        // "shoea" through "shoe9", and a blank line gives "a" through "9".
        for (char suffix : suffixes)
            queries.push_back(line + suffix);
    }
    return queries;
}

std::vector<std::string> new_suggestions(const std::vector<std::string>& suggestions, std::string_view box_text) {
    std::unordered_set<std::string> known;
    for (const std::string& line : text::split(box_text, "\r\n"))
        known.insert(text::trimmed(line));
    std::vector<std::string> fresh;
    for (const std::string& suggestion : suggestions) {
        std::string item = text::trimmed(suggestion);
        if (!item.empty() && known.insert(item).second)
            fresh.push_back(std::move(item));
    }
    return fresh;
}

} // namespace keywords
