#pragma once

// Cookie texts: jars of name=value items joined by "; " and what a response sets.

#include <string>
#include <string_view>
#include <vector>

namespace web {

// Folds `new_cookies` into `jar`; both parameters are left without spaces before the
// merge, the merged jar is stored in `jar` and returned.
std::string merge_cookies(std::string& jar, std::string& new_cookies);
std::string cookie_name(std::string_view item);
bool has_cookie_named(const std::vector<std::string>& items, std::string_view name);
std::string dedupe_items(std::string_view text, std::string_view separator);
int find_item(const std::vector<std::string>& items, std::string_view text);

// The page client's view of a raw response header block (lines joined by CR LF):
// "Set-Cookie" normalised in any letter case, then every cookie's name=value without
// attributes, joined by "; ".
std::string normalise_set_cookie(std::string_view raw_headers);
std::string cookies_from_headers(std::string_view raw_headers);

// One cookie as the raw-header client stores it: the name and everything after "=".
struct RawCookie {
    std::string name;
    std::string data;
};
// The raw-header client's view: the returned-cookies text ("a=1;b=2;") and every
// cookie to store, in header order.
struct RawCookies {
    std::string returned;
    std::vector<RawCookie> to_store;
};
RawCookies raw_cookies_from_headers(std::string_view raw_headers);

} // namespace web
