#pragma once

#include <string_view>

namespace harvest {

// One result entry of a mobile result page. Group 2 is the title up to "</a>", group 4
// the displayed site.
inline constexpr std::string_view ENTRY_PATTERN =
    R"(>(.*?)&#160;(.*?)</a><div class="abs">(.*?)<br /><span class="site">(.*?)</span>)";

} // namespace harvest
