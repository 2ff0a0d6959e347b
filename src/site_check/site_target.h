#pragma once

// What a line of a site list names, as the home page to fetch: "www.example.com",
// "http://www.example.com/", "https://例子.中国:8443/page" all name a site, whose home
// page is fetched. A host in Chinese characters goes on the wire in its punycode form; an
// IPv6 literal in brackets.

#include <string>
#include <string_view>

namespace site_check {

struct SiteTarget {
    std::string url;     // "scheme://host[:port]/"; empty when the address names no site
    std::string host;    // lower-case, punycode, without brackets or port
    std::string problem; // why the address names no site (UTF-8); empty when it does
};

// The address as given (UTF-8), surrounding spaces ignored.
SiteTarget site_target(std::string_view address);

} // namespace site_check
