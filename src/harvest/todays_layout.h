#pragma once

// The built-in rule for the result layout the engine serves today: every result sits in
// an element whose start tag carries a "data-log" attribute, a JSON object whose "mu"
// member holds the result's address; the title is the first h3 after it or, without one,
// the first element whose class names a title.

#include <string_view>
#include <vector>

#include "harvest/result_page.h"
#include "text/regex_object.h"

namespace harvest {

// A start tag with a data-log attribute, its other attributes stepped over whole so a
// quoted ">" does not end the tag. Group 1 holds a double-quoted value, group 2 a
// single-quoted one.
inline constexpr std::string_view DATA_LOG_TAG_PATTERN =
    R"re(<[a-z][^\s/>]*(?:\s+[^\s"'<>/=]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'>]+))?)*?\s+data-log\s*=\s*(?:"([^"]*)"|'([^']*)'))re";

// Every entry of the page text (GBK) in page order: one for each data-log tag whose
// value has an http or https "mu", titled by the title markup (title_markup.h) of what lies
// before the next data-log tag (empty when there is none).
std::vector<PageEntry> todays_layout_entries(text::RegexObject& regex, std::string_view page_text);

} // namespace harvest
