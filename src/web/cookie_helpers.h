#pragma once

// The cookies a raw response header block sets, as the raw-header client reads them.

#include <string>
#include <string_view>
#include <vector>

namespace web {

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
