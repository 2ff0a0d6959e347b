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

TEST(MergeCookies, Cases) {
    struct Case {
        const char* name;
        std::string jar, new_cookies;
        std::string merged, new_cookies_after;
    };
    const Case cases[] = {
        {"new win, old follow, deleted dropped", "a=1; b=2", "b=3; c=deleted", "b=3; a=1", "b=3;c=deleted"},
        {"deleted removes the old cookie", "a=1", "a=deleted", "", "a=deleted"},
        {"spaces inside values vanish", "k=a b", "", "k=ab", ""},
        {"full-width spaces vanish too", gbk(u8"k=a\u3000b"), "", "k=ab", ""},
        {"same name, two values both stay", "", "x=1;x=2", "x=1; x=2", "x=1;x=2"},
        {"a repeated item stays once", "", "x=1;y=2;x=1", "x=1; y=2", "x=1;y=2;x=1"},
        {"old duplicates of one name: first wins", "a=1;a=2", "", "a=1", ""},
        {"both empty", "", "", "", ""},
        {"only the jar", "a=1; b=2", "", "a=1; b=2", ""},
        {"deletion mark is case sensitive", "", "a=Deleted", "a=Deleted", "a=Deleted"},
        {"deletion mark must end the item", "", "a=deleted2", "a=deleted2", "a=deleted2"},
        {"an item that is only the mark", "=deleted; b=1", "", "b=1", ""},
        {"item without '=' is its own name", "flag; a=1", "flag", "flag; a=1", "flag"},
        {"texts end at their zero byte", "a=1\0b=2"s, "c=3\0d=4"s, "c=3; a=1", "c=3"},
    };
    for (const Case& c : cases) {
        std::string jar = c.jar;
        std::string new_cookies = c.new_cookies;
        EXPECT_EQ(web::merge_cookies(jar, new_cookies), c.merged) << c.name;
        EXPECT_EQ(jar, c.merged) << c.name;
        EXPECT_EQ(new_cookies, c.new_cookies_after) << c.name;
    }
}

TEST(CookieItems, NameLookupAndDedupe) {
    EXPECT_EQ(web::cookie_name(" sid =1=2"), "sid");
    EXPECT_EQ(web::cookie_name("flag"), "flag");
    EXPECT_EQ(web::cookie_name("=v"), "");
    EXPECT_EQ(web::cookie_name(""), "");

    const std::vector<std::string> items{"a=1", " B =2", "c"};
    EXPECT_TRUE(web::has_cookie_named(items, "B"));
    EXPECT_FALSE(web::has_cookie_named(items, "b")) << "names compare byte for byte";
    EXPECT_TRUE(web::has_cookie_named(items, "c"));
    EXPECT_FALSE(web::has_cookie_named({}, ""));

    EXPECT_EQ(web::find_item(items, " B =2"), 2);
    EXPECT_EQ(web::find_item(items, "B=2"), -1);
    EXPECT_EQ(web::find_item({}, ""), -1);

    EXPECT_EQ(web::dedupe_items("a; b; a; c; b", "; "), "a; b; c");
    EXPECT_EQ(web::dedupe_items("a;;b;;", ";"), "a;;b") << "one empty piece is kept, like any other";
    EXPECT_EQ(web::dedupe_items("", "; "), "");
    EXPECT_EQ(web::dedupe_items("A|a|A", "|"), "A|a");
    EXPECT_EQ(web::dedupe_items("x", ""), "x");
}

// A header block as the transport reports it: status line and header lines, each + CR LF.
std::string header_block(std::initializer_list<const char*> lines) {
    std::string block = "HTTP/1.1 200 OK\r\n";
    for (const char* line : lines)
        block += std::string(line) + "\r\n";
    return block + "\r\n";
}

TEST(PageClientCookies, NormaliseAndExtract) {
    const std::string block = header_block({"Set-Cookie: a=1; path=/", "set-cookie: b=2", "SET-COOKIE:c=3 ; HttpOnly",
                                            "Content-Type: text/html; charset=utf-8"});
    EXPECT_EQ(web::normalise_set_cookie(block),
              header_block({"Set-Cookie: a=1; path=/", "Set-Cookie: b=2", "Set-Cookie:c=3 ; HttpOnly",
                            "Content-Type: text/html; charset=utf-8"}));
    EXPECT_EQ(web::cookies_from_headers(block), "a=1; b=2; c=3");

    const std::pair<std::string, std::string> cases[] = {
        {header_block({}), ""},
        {"", ""},
        {"Set-Cookie: a=1", "a=1"},
        {header_block({"Set-Cookie: a=1; path=/", "Set-Cookie: a=1; path=/"}), "a=1; a=1"},
        {header_block({"Set-Cookie: k="
                       "\xD6\xD0"
                       "; path=/"}),
         "k=\xD6\xD0"},
        // The block ends at the zero the header query wrote.
        {"Set-Cookie: a=1\r\n\0Set-Cookie: b=2\r\n"s, "a=1"},
        // Beyond the zero there is only the padding of the header buffer.
        {std::string(20, ' '), ""},
    };
    for (const auto& [headers, cookies] : cases)
        EXPECT_EQ(web::cookies_from_headers(headers), cookies) << headers;
}

TEST(RawClientCookies, ReturnedTextAndCookiesToStore) {
    using Stored = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        std::string headers;
        std::string returned;
        std::vector<Stored> stored;
    };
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
        for (const web::RawCookie& cookie : cookies.to_store)
            stored.emplace_back(cookie.name, cookie.data);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
}

} // namespace

namespace {

TEST(CookieHelpers, HostileInputsKeepInvariants) {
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
        for (const std::string& b : hostile) {
            std::string jar = a;
            std::string new_cookies = b;
            const std::string merged = web::merge_cookies(jar, new_cookies);
            EXPECT_EQ(jar, merged);
            // Merging again with nothing new changes nothing, as long as no item ends in a
            // lone lead byte (which would pair with the ";" that follows it).
            const auto has_lead_byte = [](const std::string& t) {
                return std::any_of(t.begin(), t.end(), [](char c) { return text::is_lead_byte(c); });
            };
            if (!has_lead_byte(a) && !has_lead_byte(b)) {
                std::string again = merged;
                std::string none;
                EXPECT_EQ(web::merge_cookies(again, none), merged);
            }
            const std::string deduped = web::dedupe_items(a, b);
            EXPECT_LE(deduped.size(), a.size());
            EXPECT_EQ(web::dedupe_items(deduped, b), deduped);
        }
        web::cookie_name(a);
        EXPECT_LE(web::cookies_from_headers(a).size(), a.size());
        const web::RawCookies raw = web::raw_cookies_from_headers(a);
        EXPECT_LE(raw.returned.size(), a.size());
    }
}

} // namespace
