/*
 * Tests raw_cookies_from_headers, which scans a header block for "Set-Cookie: " lines. It returns
 * two results: the "name=value;" pairs to send back, and the name/data items to store. A second
 * test feeds malformed blocks and checks only that the returned text never outgrows its input.
 */
#include "web/cookie_helpers.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "text/gbk.h"

namespace {

using namespace std::string_literals;
using test_support::gbk;

// A header block as the transport reports it: status line and header lines, each + CR LF.
std::string header_block(std::initializer_list<const char*> lines) {
    // Prefixed with a status line and ended by a blank line, so each case parses a complete header
    // block.
    std::string block = "HTTP/1.1 200 OK\r\n";
    for (const char* line : lines)
        block += std::string(line) + "\r\n";
    return block + "\r\n";
}

TEST(RawClientCookies, ReturnedTextAndCookiesToStore) {
    using Stored = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        std::string headers;
        std::string returned;
        std::vector<Stored> stored;
    };
    // Worked example: "Set-Cookie: t=a=b; path=/" splits at the first '=' into name "t" and data
    // "a=b; path=/". The returned text stops at the first ';', giving "t=a=b;". The label matches
    // regardless of case, but needs the space after the colon. The s suffix keeps the embedded
    // zero byte, and parsing stops at it, so B is dropped.
    const Case cases[] = {
        {"two cookies with attributes",
         header_block({"Set-Cookie: A=1; path=/", "Content-Length: 3", "set-cookie: B=2; path=/; HttpOnly"}),
         "A=1;B=2;",
         {{"A", "1; path=/"}, {"B", "2; path=/; HttpOnly"}}},
        // Taken whole rather than contributing an empty item.
        {"cookie without attributes", header_block({"Set-Cookie: A=1"}), "A=1;", {{"A", "1"}}},
        {"no '=' gives an empty name", header_block({"Set-Cookie: lonely"}), "lonely;", {{"", "lonely"}}},
        {"value holding '='", header_block({"Set-Cookie: t=a=b; path=/"}), "t=a=b;", {{"t", "a=b; path=/"}}},
        {"label without a space is not a cookie", header_block({"Set-Cookie:A=1"}), "", {}},
        {"no cookies", header_block({"Content-Type: text/plain"}), "", {}},
        {"empty block", "", "", {}},
        {"only the label", "Set-Cookie: ", ";", {{"", ""}}},
        {"zero byte ends the block", "Set-Cookie: A=1\r\n\0Set-Cookie: B=2\r\n"s, "A=1;", {{"A", "1"}}},
    };
    for (const Case& c : cases) {
        const web::RawCookies cookies = web::raw_cookies_from_headers(c.headers);
        EXPECT_EQ(cookies.returned, c.returned) << c.name;
        std::vector<Stored> stored;
        // Only name and data are compared, in the order the headers listed them.
        for (const web::RawCookie& cookie : cookies.to_store)
            stored.emplace_back(cookie.name, cookie.data);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
}

} // namespace

namespace {

TEST(CookieHelpers, HostileInputsKeepInvariants) {
    // Empty items, bare '=', stray high bytes, embedded zeros and bare labels. For example,
    // "Set-Cookie: " returns ";", one byte against twelve.
    const std::string hostile[] = {
        "",
        ";",
        ";;",
        "; ;",
        "=",
        "=deleted",
        "\x81",
        "a=\x81",
        "a\x81;b",
        "\xA1\xA1;\xA1",
        "a=1\0"s,
        "\0"s,
        "Set-Cookie: ",
        "Set-Cookie: \x81",
        "Set-Cookie:\r\n\r\nSet-Cookie: ;",
        "\r",
        "\r\n\r\n",
    };
    for (const std::string& a : hostile) {
        const web::RawCookies raw = web::raw_cookies_from_headers(a);
        EXPECT_LE(raw.returned.size(), a.size());
    }
}

} // namespace
