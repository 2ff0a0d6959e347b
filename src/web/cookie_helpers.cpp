#include "web/cookie_helpers.h"

#include "text/gbk.h"

namespace web {

namespace {

constexpr std::string_view kRawSetCookieLabel = "Set-Cookie: ";
constexpr std::string_view kLineBreak = "\r\n";

} // namespace

RawCookies raw_cookies_from_headers(std::string_view raw_headers) {
    RawCookies result;
    for (const std::string& full_line : text::split(text::up_to_zero(raw_headers), kLineBreak)) {
        if (!text::contains(full_line, kRawSetCookieLabel, true))
            continue;
        // The label opens the line; a line holding it is never shorter than the label.
        const std::string_view line = std::string_view(full_line).substr(kRawSetCookieLabel.size());
        // A cookie without attributes has no ";": it is taken whole rather than lost.
        const std::size_t semicolon = text::find(line, ";");
        result.returned += line.substr(0, semicolon);
        result.returned += ';';
        const std::size_t equals = text::find(line, "=");
        if (equals == text::npos)
            result.to_store.push_back({std::string(), std::string(line)});
        else
            result.to_store.push_back({std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
    }
    return result;
}

} // namespace web
