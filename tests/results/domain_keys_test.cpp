/*
 * Checks DomainKeys on single addresses and the two row filters built on it. A site key is the
 * host, lower-cased, without scheme, user, port or trailing dot; a domain key cuts it to the
 * registrable domain, keeping multi-part and private suffixes whole, and leaves IP addresses, bare
 * suffixes and single names as they are. The filters keep the first row for each key.
 */
#include "results/domain_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/site_deduplicate.h"
#include "support/gbk_literal.h"

namespace {

using test_support::gbk;

// Addresses are GBK as result rows hold them, while the expected keys are UTF-8, so a Chinese host
// must come out converted.
struct KeyCase {
    std::string address; // GBK
    std::string site;    // UTF-8
    std::string domain;  // UTF-8
};

TEST(DomainKeys, SiteAndRegistrableDomainOfHosts) {
    const results::DomainKeys keys;
    // Stops here if the keys were not loaded, rather than failing every case below.
    ASSERT_TRUE(keys.loaded());
    const std::vector<KeyCase> cases = {
        {"http://www.example.com/", "www.example.com", "example.com"},
        {"http://example.com/", "example.com", "example.com"},
        {"http://a.b.c.example.com/path?q=1", "a.b.c.example.com", "example.com"},
        // Multi-part suffixes.
        {"http://blog.example.com.cn/", "blog.example.com.cn", "example.com.cn"},
        {"http://www.example.co.uk/", "www.example.co.uk", "example.co.uk"},
        // Private suffixes: every user's site is a domain of its own.
        {"http://a.github.io/", "a.github.io", "a.github.io"},
        {"http://x.b.github.io/", "x.b.github.io", "b.github.io"},
        // A bare public suffix has no registrable domain: it is its own key.
        {"http://github.io/", "github.io", "github.io"},
        {"http://com.cn/", "com.cn", "com.cn"},
        {"http://localhost/", "localhost", "localhost"},
        // IP addresses are their own key, never cut to their last two numbers.
        {"http://192.168.1.10/", "192.168.1.10", "192.168.1.10"},
        {"http://10.0.0.1:8080/x", "10.0.0.1", "10.0.0.1"},
        {"http://[2001:db8::1]/", "[2001:db8::1]", "[2001:db8::1]"},
        // Case, trailing dot, port, user.
        {"http://WWW.Example.COM/", "www.example.com", "example.com"},
        {"http://www.example.com./", "www.example.com", "example.com"},
        {"https://user:pw@Shop.Example.com:8443/", "shop.example.com", "example.com"},
        {"www.example.com/no-scheme", "www.example.com", "example.com"},
        // Internationalised names, in GBK as the rows hold them, and in punycode.
        {gbk(u8"http://www.中文网.中国/"), reinterpret_cast<const char*>(u8"www.中文网.中国"),
         reinterpret_cast<const char*>(u8"中文网.中国")},
        {"http://www.xn--fiq228c.xn--fiqs8s/", "www.xn--fiq228c.xn--fiqs8s", "xn--fiq228c.xn--fiqs8s"},
        {"http:///", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(keys.site_key(c.address), c.site);
        EXPECT_EQ(keys.domain_key(c.address), c.domain);
    }
}

// Each row's first field is its index: 0 for the first address, 1 for the next, and so on.
std::vector<results::ResultRow> rows_of(const std::vector<std::string>& addresses) {
    std::vector<results::ResultRow> rows;
    for (const auto& address : addresses)
        rows.push_back({std::to_string(rows.size()), address, "t"});
    return rows;
}

TEST(SiteDeduplicate, KeepsTheFirstRowOfEachSiteOrDomain) {
    const results::DomainKeys keys;
    const auto rows = rows_of({"http://www.example.com/", "http://blog.example.com/", "http://WWW.example.com/",
                               "http://a.github.io/", "http://b.github.io/", "http://1.2.3.4/", "http://5.6.3.4/",
                               "http://www.example.com.cn/", "http://blog.example.com.cn/"});
    EXPECT_EQ(results::rows_to_keep_by_site(rows, keys),
              (std::vector<bool>{true, true, false, true, true, true, true, true, true}));
    // By domain rows 1 and 2 share example.com with row 0 and row 8 shares example.com.cn with row
    // 7; the two github.io rows and the two IPs ending in 3.4 stay apart.
    EXPECT_EQ(results::rows_to_keep_by_domain(rows, keys),
              (std::vector<bool>{true, false, false, true, true, true, true, true, false}));
}

} // namespace
