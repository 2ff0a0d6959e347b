// A line of a site list as the home page fetched: bare hosts, schemes, Chinese hosts,
// IPv6 literals, and what names no site.

#include <gtest/gtest.h>

#include "site_check/check_texts.h"
#include "site_check/site_target.h"

namespace {

using site_check::site_target;

// An address, with or without a scheme, padding or a path, becomes scheme, host and any given port
// followed by "/"; the scheme and host are lower-cased, a Unicode host becomes its ASCII form, and
// an IPv6 host keeps its brackets in the address but not in the host.
TEST(SiteTarget, EachAddressNamesItsHomePage) {
    struct Case {
        const char* address;
        const char* url;
        const char* host;
    };
    // The last case has no scheme yet is read as host and port, and it gains http.
    for (const Case& test : {
             Case{"www.example.com", "http://www.example.com/", "www.example.com"},
             Case{"  HTTP://WWW.Example.COM/some/page?x=1  ", "http://www.example.com/", "www.example.com"},
             Case{"https://例子.中国:8443/页", "https://xn--fsqu00a.xn--fiqs8s:8443/", "xn--fsqu00a.xn--fiqs8s"},
             Case{"http://[::1]:8080/a", "http://[::1]:8080/", "::1"},
             Case{"127.0.0.2:81", "http://127.0.0.2:81/", "127.0.0.2"},
         }) {
        // A usable address leaves the problem empty.
        const site_check::SiteTarget target = site_target(test.address);
        EXPECT_EQ(target.url, test.url) << test.address;
        EXPECT_EQ(target.host, test.host) << test.address;
        EXPECT_EQ(target.problem, "") << test.address;
    }
}

// An empty address or a scheme other than http or https names no site; a space in the host, an
// unclosed bracket or an empty host is a bad address.
TEST(SiteTarget, WhatNamesNoSiteSaysSo) {
    struct Case {
        const char* address;
        const char* problem;
    };
    for (const Case& test : {Case{"", site_check::texts::NOT_AN_ADDRESS},
                             Case{"ftp://files.example.com/", site_check::texts::NOT_AN_ADDRESS},
                             Case{"javascript:alert(1)", site_check::texts::NOT_AN_ADDRESS},
                             Case{"http://exa mple.com/", site_check::texts::BAD_ADDRESS},
                             Case{"http://[::1/", site_check::texts::BAD_ADDRESS},
                             Case{"http:///path", site_check::texts::BAD_ADDRESS}}) {
        const site_check::SiteTarget target = site_target(test.address);
        EXPECT_EQ(target.problem, test.problem) << test.address;
        // With either problem no address is built.
        EXPECT_EQ(target.url, "") << test.address;
    }
}

} // namespace
