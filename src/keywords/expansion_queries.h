#pragma once

// What the long-tail box's two expansion commands ask the suggestion service, and which
// of its suggestions they append. Texts are GBK, box texts CR LF lines.

#include <string>
#include <string_view>
#include <vector>

namespace keywords {

// 继续扩展: every line of the long-tail box, as it stands. A line is asked once however
// often it appears; blank lines are all one query, the empty keyword.
std::vector<std::string> further_queries(std::string_view long_tail_text);

// 字母扩展: every line of the main keyword box followed by each of a to z, then 0 to 9;
// each line asked once, blank lines as the empty keyword.
std::vector<std::string> letter_queries(std::string_view main_text);

// The suggestions that are not yet a line of the box, trimmed, in the order given: blank
// ones dropped, and each one only once. Lines compare after trimming their spaces.
std::vector<std::string> new_suggestions(const std::vector<std::string>& suggestions, std::string_view box_text);

} // namespace keywords
