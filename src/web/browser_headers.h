#pragma once

// Request header lines as name/value pairs, and the headers of a current desktop or
// mobile browser, for the pages made for one. Accept-Language asks for the
// simplified-Chinese pages.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct HeaderLine {
    std::string_view name;
    std::string_view value;
};
using HeaderLines = std::span<const HeaderLine>;

inline constexpr std::array<HeaderLine, 3> DESKTOP_BROWSER_HEADERS{{
    {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/131.0.0.0 Safari/537.36"},
    {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
    {"Accept-Language", "zh-CN,zh;q=0.9"},
}};
inline constexpr std::array<HeaderLine, 3> MOBILE_BROWSER_HEADERS{{
    {"User-Agent", "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                   "Version/17.5 Mobile/15E148 Safari/604.1"},
    {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
    {"Accept-Language", "zh-CN,zh;q=0.9"},
}};

// True when one of `lines` has the name `name`, letter case included.
inline bool names(HeaderLines lines, std::string_view name) {
    for (const HeaderLine& line : lines)
        if (line.name == name)
            return true;
    return false;
}

// "Name: value" lines, as the transport sends them.
inline std::vector<std::string> header_lines(HeaderLines lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const HeaderLine& line : lines)
        out.push_back(std::string(line.name).append(": ").append(line.value));
    return out;
}

} // namespace web
