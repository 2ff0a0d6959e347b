#include "web/cookie_helpers.h"

#include <unordered_set>

#include "text/gbk.h"
#include "web/url_helpers.h"

namespace web {

namespace {

constexpr std::string_view kSetCookie = "Set-Cookie";
constexpr std::string_view kSetCookieLabel = "Set-Cookie:";
constexpr std::string_view kRawSetCookieLabel = "Set-Cookie: ";
constexpr std::string_view kDeletedMark = "=deleted";
constexpr std::string_view kLineBreak = "\r\n";

} // namespace

std::string merge_cookies(std::string& jar, std::string& new_cookies) {
    jar = text::without_spaces(text::up_to_zero(jar));
    new_cookies = text::without_spaces(text::up_to_zero(new_cookies));
    std::vector<std::string> merged = text::split(new_cookies, ";");
    // Cookies the response set win; old ones it did not mention follow them.
    for (std::string& old_item : text::split(jar, ";")) {
        if (!has_cookie_named(merged, cookie_name(old_item)))
            merged.push_back(std::move(old_item));
    }
    std::string joined;
    for (const std::string& item : merged) {
        if (item.ends_with(kDeletedMark))
            continue;
        joined += item;
        joined += "; ";
    }
    if (!joined.empty())
        joined.resize(joined.size() - 2);
    jar = dedupe_items(joined, "; ");
    return jar;
}

std::string cookie_name(std::string_view item) {
    item = text::up_to_zero(item);
    const std::size_t equals = text::find(item, "=");
    return text::trimmed(equals == text::npos ? item : item.substr(0, equals));
}

bool has_cookie_named(const std::vector<std::string>& items, std::string_view name) {
    for (const std::string& item : items) {
        if (cookie_name(item) == name)
            return true;
    }
    return false;
}

std::string dedupe_items(std::string_view text, std::string_view separator) {
    std::unordered_set<std::string> seen;
    std::string result;
    for (std::string& piece : text::split(text::up_to_zero(text), separator)) {
        if (!seen.insert(piece).second)
            continue;
        result += piece;
        result += separator;
    }
    if (!result.empty())
        result.resize(result.size() - separator.size());
    return result;
}

int find_item(const std::vector<std::string>& items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

std::string normalise_set_cookie(std::string_view raw_headers) {
    return text::replace_all(text::up_to_zero(raw_headers), kSetCookie, kSetCookie, true);
}

std::string cookies_from_headers(std::string_view raw_headers) {
    std::string cookies;
    for (const std::string& line : text::split(normalise_set_cookie(raw_headers), kLineBreak)) {
        if (!text::contains(line, kSetCookie))
            continue;
        if (text::contains(line, ";"))
            cookies += text::trimmed(text_between(line, kSetCookieLabel, ";"));
        else
            cookies += text::trimmed(text::replace_all(line, kSetCookieLabel, "", true));
        cookies += "; ";
    }
    if (!cookies.empty())
        cookies.resize(cookies.size() - 2);
    return cookies;
}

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
