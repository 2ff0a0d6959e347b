#pragma once

// ASCII helpers for HTTP header lines and cookie attributes, where letter case and
// spaces follow the protocol's rules rather than the tool's GBK text rules.

#include <string>
#include <string_view>
#include <vector>

namespace platform::http_text {

inline char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

inline bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

// Leading and trailing spaces and tabs removed.
inline std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The lines of a header block, split at CR LF; empty lines left out.
inline std::vector<std::string_view> crlf_lines(std::string_view block) {
    std::vector<std::string_view> lines;
    while (!block.empty()) {
        const auto end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        block.remove_prefix(end + 2);
    }
    return lines;
}

} // namespace platform::http_text
