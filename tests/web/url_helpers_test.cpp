/*
 * Table tests for the URL and text helpers, which treat strings as GBK bytes and stop at the first
 * zero byte. A lead byte joins the byte after it into one character, so a marker, a dot or a colon
 * is not matched inside that character. The url_* helpers lower-case the host and recognise any
 * letter case of the scheme. The request_* helpers remove a scheme only in its exact case. A final
 * sweep runs every helper over awkward inputs and checks only the promises that must hold for any
 * input.
 */
#include "web/url_helpers.h"

#include <climits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "text/gbk.h"

namespace {

using namespace std::string_literals;
using test_support::gbk;

struct BetweenCase {
    const char* name;
    std::string text, left, right;
    int start;
    bool case_sensitive;
    std::string expected;
};

TEST(TextBetween, Cases) {
    // In markers the placeholder matches a double quote in the text, so "href=" plus the
    // placeholder finds href=".
    const std::string quote = std::string(web::QUOTE_PLACEHOLDER);
    // Arguments are text, left, right, 1-based start and case flag. In "start 5", byte 5 is the
    // "b": the next "[" is at byte 8, leaving "de]xx]". That remainder's first "]" at byte 5 or
    // later is its last byte, giving "de]xx".
    const BetweenCase cases[] = {
        {"plain", "a[x]b", "[", "]", 1, false, "x"},
        {"left missing", "a[x]b", "<", "]", 1, false, ""},
        {"right missing after left", "a]b[x", "[", "]", 1, false, ""},
        {"left at the very end", "abc[", "[", "]", 1, false, ""},
        {"case ignored by default", "User-Agent: X\r\n", "user-agent:", "\r\n", 1, false, " X"},
        {"case sensitive misses", "User-Agent: X\r\n", "user-agent:", "\r\n", 1, true, ""},
        {"quote placeholder", "<a href=\"u\">", "href=" + quote, quote, 1, false, "u"},
        // Left sought from byte 5 of the text, right from byte 5 of the remainder.
        {"start 5", "[a][bc][de]xx]", "[", "]", 5, false, "de]xx"},
        {"start 0 counts as 1", "[a]", "[", "]", 0, false, "a"},
        {"start negative", "[a]", "[", "]", -7, false, "a"},
        {"start past the end", "[a]", "[", "]", INT_MAX, false, ""},
        {"empty text", "", "[", "]", 1, false, ""},
        {"empty left marker", "[a]", "", "]", 1, false, ""},
        {"empty right marker", "[a]", "[", "", 1, false, ""},
        {"text ends at its zero byte", "[a\0]"s, "[", "]", 1, false, ""},
        // "]" (5D) is a trail byte inside the double-byte character 81 5D.
        {"marker not matched inside a character", "[\x81]x]", "[", "]", 1, false, "\x81]x"},
        {"lone lead byte at the end", "[a\x81", "[", "\x81", 1, false, "a"},
        {"folding leaves double-byte characters", gbk(u8"<标题A>"), "<", "a>", 1, false, gbk(u8"标题")},
    };
    for (const BetweenCase& c : cases)
        EXPECT_EQ(web::text_between(c.text, c.left, c.right, c.start, c.case_sensitive), c.expected) << c.name;
}

struct HostCase {
    const char* name;
    std::string url;
    bool main_domain_only;
    bool keep_port;
    std::optional<int> level_count;
    std::string expected;
};

// The host is lower-cased, and its port is dropped unless keep_port is set. A query with no path
// before it stays part of the host. With main_domain_only set, only the last two labels are kept,
// and a single name is kept whole.
TEST(UrlHost, SchemeRule) {
    const HostCase cases[] = {
        {"capitals and secure scheme", "HTTPS://WWW.Example.COM/Path", false, false, {}, "www.example.com"},
        {"no scheme", "www.a.com/x/y", false, false, {}, "www.a.com"},
        {"port dropped", "http://a.com:8080/x", false, false, {}, "a.com"},
        {"port kept", "http://a.com:8080/x", false, true, {}, "a.com:8080"},
        {"query without path stays in host", "http://a.com?q=1", false, false, {}, "a.com?q=1"},
        {"inner http:// of a query", "a.com/s?u=http://b.com/x", false, false, {}, "b.com"},
        {"main domain", "http://www.news.a.com/", true, false, {}, "a.com"},
        {"main domain of a single name", "http://localhost/", true, false, {}, "localhost"},
        {"main domain before port cut", "http://w.a.com:81/", true, false, {}, "a.com"},
        {"empty", "", false, false, {}, ""},
        {"scheme twice", "http://http://a.com/", false, false, {}, "http"},
        {"only a port", ":80", false, true, {}, ":80"},
        {"only a query", "?q=1", false, false, {}, "?q=1"},
        {"double-byte host", gbk(u8"http://中文.COM/"), false, false, {}, gbk(u8"中文.com")},
        {"zero byte ends the url", "http://a.com\0.evil/"s, false, false, {}, "a.com"},
    };
    for (const HostCase& c : cases)
        EXPECT_EQ(web::url_host(c.url, c.main_domain_only, c.keep_port, c.level_count), c.expected) << c.name;
}

// With main_domain_only the count keeps count+1 labels, and without it count+2. So w.x.y.z with a
// count of 0 gives "z" or "y.z", and a count of 2 gives "x.y.z" or all four. A negative count acts
// as 0, and a count larger than the dots keeps the whole host.
TEST(UrlHost, LevelRule) {
    const HostCase cases[] = {
        {"w.x.y.z n=0 main", "http://w.x.y.z/p", true, false, 0, "z"},
        {"w.x.y.z n=0", "http://w.x.y.z/p", false, false, 0, "y.z"},
        {"w.x.y.z n=1 main", "w.x.y.z", true, false, 1, "y.z"},
        {"w.x.y.z n=1", "w.x.y.z", false, false, 1, "x.y.z"},
        {"w.x.y.z n=2 main", "HTTPS://W.X.Y.Z/", true, false, 2, "x.y.z"},
        {"w.x.y.z n=2", "https://w.x.y.z/", false, false, 2, "w.x.y.z"},
        {"more levels than dots", "w.x.y.z", true, false, 9, "w.x.y.z"},
        {"huge count ends", "w.x.y.z", false, false, INT_MAX, "w.x.y.z"},
        {"negative count acts as none", "w.x.y.z", false, false, -3, "y.z"},
        {"no dot", "localhost", false, false, 0, "localhost"},
        {"port cut after the walk", "http://w.x.y.z:81/", false, false, 0, "y.z"},
        {"port kept", "w.x.y.z:81", false, true, 0, "y.z:81"},
        {"every scheme removed", "http://a.http://b.c/", false, false, 1, "a.b.c"},
        {"empty", "", true, false, 1, ""},
        // "." (2E) never ends a double-byte character, so 81 2E holds no dot.
        {"dot after a lead byte", "a.b\x81.c", false, false, 0, "a.b\x81.c"},
    };
    for (const HostCase& c : cases)
        EXPECT_EQ(web::url_host(c.url, c.main_domain_only, c.keep_port, c.level_count), c.expected) << c.name;
}

// An explicit port wins. Otherwise https in any letter case gives 443 and everything else gives
// 80. A colon after the path is not a port. An empty or non-numeric port gives 0, an overflowing
// one is clamped to INT_MAX, and a bracketed IPv6 host gives the port after its bracket.
TEST(UrlPort, Cases) {
    const std::pair<std::string, int> cases[] = {
        {"http://a.com:8080/x", 8080},
        {"HTTPS://a.com:81/", 81},
        {"HTTPS://a.com/", 443},
        {"hTtPs://a.com", 443},
        {"http://a.com/", 80},
        {"a.com", 80},
        {"a.com/x:99", 80},
        {"http://a.com:/", 0},
        {"http://a.com:abc/", 0},
        {"http://a.com:99999999999/", INT_MAX},
        {"http://[::1]:8080/", 8080},
        {"", 80},
    };
    for (const auto& [url, port] : cases)
        EXPECT_EQ(web::url_port(url), port) << url;
}

// The path keeps its case, query and fragment. It is "/" when the URL has no path, has only a
// query, or ends at a zero byte before its path.
TEST(UrlPath, Cases) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://a.com", "/"},
        {"http://a.com/", "/"},
        {"HTTP://A.COM/Some/Path?Q=X#F", "/Some/Path?Q=X#F"},
        {"a.com/s?word=1", "/s?word=1"},
        {"http://a.com:8080/x", "/x"},
        // Hosts that also occur inside the scheme text.
        {"http://h/p", "/p"},
        {"HTTPS://S/X", "/X"},
        {"http://t:81/x?a=b", "/x?a=b"},
        {"", "/"},
        {"?q=1", "/"},
        {"http://a.com\0/x"s, "/"},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(web::url_path(url), path) << url;
}

TEST(RequestParts, HostPathPort) {
    struct Case {
        std::string url, host, path;
        int port;
    };
    const Case cases[] = {
        {"http://Su.Example.com/su?wd=1&cb=x", "su.example.com", "/su?wd=1&cb=x", 80},
        // The scheme is removed in its exact letter case only.
        {"HTTP://A.com:8081/P", "http", "//A.com:8081/P", 8081},
        {"http://h/p", "h", "/p", 80},
        {"https://s/x", "s", "/x", 0},
        {"http://a.com:8081", "a.com", "/", 8081},
        {"https://a.com:8443/x", "a.com", "/x", 0},
        {"a.com:81/x", "a.com", "/x", 81},
        {"a.com", "a.com", "/", 80},
        {"http://a.com:/", "a.com", "/", 0},
        {"http://a.com:abc/", "a.com", "/", 0},
        {"http://a.com:99999999999/", "a.com", "/", INT_MAX},
        {"http://http://a.com/x", "a.com", "/x", 0},
        {"", "", "/", 80},
        {"?q=1", "?q=1", "/", 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(web::request_host(c.url), c.host) << c.url;
        EXPECT_EQ(web::request_path(c.url), c.path) << c.url;
        EXPECT_EQ(web::request_port(c.url), c.port) << c.url;
    }
}

} // namespace

namespace {

// Inputs that once read past the end or looped: every helper must take them, and the
// results must still keep their basic promises.
TEST(UrlHelpers, HostileInputsKeepInvariants) {
    // Lone lead bytes, zero bytes, bare separators, overflowing ports, repeated or empty schemes,
    // and the quote placeholder itself. Each is also used as a marker for every other.
    const std::string hostile[] = {
        "",
        "\x81",
        "a\x81",
        "http://a\x81",
        "http://\x81/",
        "\xFF\xFF\xFF",
        "\x81/\x81:\x81.",
        "\0"s,
        "a\0b"s,
        ":",
        ":abc",
        "http://a:99999999999999999999/",
        "http://http://",
        "https://",
        "?",
        "/",
        "...",
        ":::",
        "http://a.com?q=http://b/",
        "\xA1\xA1 \xA1",
        std::string(web::QUOTE_PLACEHOLDER),
        "#\xD2",
    };
    for (const std::string& a : hostile) {
        for (const std::string& b : hostile) {
            // The extreme starts check that any start value is clamped, never used to index
            // directly.
            for (int start : {INT_MIN, -1, 0, 1, 2, 5, INT_MAX}) {
                // a serves as both the text and the right marker, and b as the left marker.
                const std::string between = web::text_between(a, b, a, start);
                EXPECT_LE(between.size(), a.size());
                // Whatever comes back must be a substring of the text, and the empty result is
                // one.
                EXPECT_NE(a.find(between), std::string::npos);
            }
        }
        for (std::optional<int> levels : {std::optional<int>(), std::optional<int>(INT_MIN), std::optional<int>(0),
                                          std::optional<int>(3), std::optional<int>(INT_MAX)}) {
            for (bool main_only : {false, true}) {
                // Without keep_port no colon may remain. With it, the call only has to return.
                EXPECT_FALSE(text::contains(web::url_host(a, main_only, false, levels), ":"));
                web::url_host(a, main_only, true, levels);
            }
        }
        // Port results are not checked; these calls only have to return on every input.
        web::url_port(a);
        web::request_port(a);
        // front() needs a non-empty string, so these lines also require every path to be non-empty
        // and to start with "/".
        EXPECT_EQ(web::url_path(a).front(), '/');
        EXPECT_EQ(web::request_path(a).front(), '/');
        const std::string host = web::request_host(a);
        // A request host never holds a port separator or a path separator, whatever the input.
        EXPECT_FALSE(text::contains(host, ":") || text::contains(host, "/")) << host;
    }
}

} // namespace
