/*
 * Tests the raw request path. A RequestForm of plain strings is turned into a web::RawRequest by
 * request_of. It is then either sent through web::web_request_raw to a local FakeHttpServer, or
 * only built with web::raw_http_request and inspected. Sending tests compare the exact head the
 * server recorded, with the Host line taken out, and check the RawAnswer fields. Tests that send
 * use the RawRequest fixture, which empties the process-wide cookie store before and after each
 * test. Building tests check the parsed host, port, scheme, path and proxy, and which cookie store
 * the request carries.
 */
#include "web/web_request_raw.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"
#include "web/page_fetch.h"

namespace {

using namespace std::string_literals;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::Reply;

// Agent line the expected heads use whenever the caller's headers carry no User-Agent line; it
// follows every other default line.
const std::string DEFAULT_AGENT_LINE = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR "
                                       "2.0.50727; .NET CLR 3.0.04506.648; .NET CLR 3.5.21022)\r\n";
// Default Accept line; the second head case shows that a caller's Accept-Encoding line, in any
// letter case, keeps it out of the head.
const std::string DEFAULT_ACCEPT_LINE =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const std::string LANGUAGE_LINE = "Accept-Language: zh-cn\r\n";

// Cases fill this aggregate by position, so the order is url, method, headers, body, cookies,
// follow, proxy. The defaults give a GET that follows redirects, with no cookie text and no proxy.
struct RequestForm {
    std::string url{};
    std::string method = "GET";
    std::string headers{};
    std::string body{};
    std::string cookies{};
    bool follow = true;
    std::string proxy{};
};

// Only the exact text "POST" selects the post method; any other method text, lower-case "post"
// included, becomes GET.
web::RawRequest request_of(const RequestForm& form) {
    web::RawRequest request;
    request.url = form.url;
    request.method = form.method == "POST" ? web::HttpMethod::post : web::HttpMethod::get;
    request.proxy = form.proxy;
    request.headers = form.headers;
    request.post_bytes = form.body;
    request.cookies = form.cookies;
    request.follow_redirects = form.follow;
    return request;
}

// Sends the request for real, so anything but a failure case needs a listening server.
web::RawAnswer run(const RequestForm& form) {
    return web::web_request_raw(request_of(form));
}

// The stored cookies of one test must not leak into the request heads of the next.
class RawRequest : public ::testing::Test {
protected:
    // Clearing at TearDown as well keeps the store empty for the plain TEST cases below, which
    // never clear it themselves.
    void SetUp() override { platform::process_cookie_store().clear(); }
    void TearDown() override { platform::process_cookie_store().clear(); }
};

struct HeadCase {
    const char* name;
    RequestForm form; // url holds the path only; the server's origin goes in front
    // The expected head without its Host line, whose place is the transport's own
    // business; "{URL}" stands for the request URL.
    std::string head;
    // Body bytes the server must receive; empty for every GET case.
    std::string body_on_wire;
};

// Replaces every "{URL}" placeholder, not just the first; 5 is the placeholder's length.
std::string with_url(std::string text, const std::string& url) {
    for (std::size_t at; (at = text.find("{URL}")) != std::string::npos;)
        text.replace(at, 5, url);
    return text;
}

// Removes only the first occurrence and leaves the head unchanged when the line is absent, so a
// missing Host line is caught by the header_count check instead.
std::string without_line(std::string head, const std::string& line) {
    const std::size_t at = head.find(line);
    if (at != std::string::npos)
        head.erase(at, line.size());
    return head;
}

TEST_F(RawRequest, RequestHeadOnTheWire) {
    // Default lines follow the caller's own lines in a fixed order: Accept, Referer,
    // Accept-Language, then the form Content-Type, Content-Length and Cookie lines when there is a
    // body or cookie text, then User-Agent. An empty POST body gets no Content-Type line, and its
    // Content-Length: 0 comes after User-Agent.
    const HeadCase cases[] = {
        {"no extra headers",
         {"/su?wd=%61"},
         "GET /su?wd=%61 HTTP/1.1\r\n" + DEFAULT_ACCEPT_LINE + "Referer: {URL}\r\n" + LANGUAGE_LINE +
             DEFAULT_AGENT_LINE + "\r\n",
         ""},
        {"accept-encoding in any case suppresses the Accept default",
         {"/", "GET", "aCCEPT-eNCODING: identity\r\n"},
         "GET / HTTP/1.1\r\naCCEPT-eNCODING: identity\r\nReferer: {URL}\r\n" + LANGUAGE_LINE + DEFAULT_AGENT_LINE +
             "\r\n",
         ""},
        // The agent reads as empty; the line itself still goes out, kept apart from the
        // default lines that follow it.
        {"trailing User-Agent line without a line break",
         {"/", "GET", "X-A: 1\r\nUser-Agent: Foo"},
         "GET / HTTP/1.1\r\nX-A: 1\r\nUser-Agent: Foo\r\n" + DEFAULT_ACCEPT_LINE + "Referer: {URL}\r\n" +
             LANGUAGE_LINE + "\r\n",
         ""},
        {"RefererNo switches the Referer off and is not sent",
         {"/", "GET", "RefererNo\r\nX-B: 2\r\n"},
         "GET / HTTP/1.1\r\nX-B: 2\r\n" + DEFAULT_ACCEPT_LINE + LANGUAGE_LINE + DEFAULT_AGENT_LINE + "\r\n",
         ""},
        {"own Referer kept",
         {"/", "GET", "Referer: http://r/\r\n"},
         "GET / HTTP/1.1\r\nReferer: http://r/\r\n" + DEFAULT_ACCEPT_LINE + LANGUAGE_LINE + DEFAULT_AGENT_LINE + "\r\n",
         ""},
        {"POST with a body and a cookie text",
         {"/p", "POST", "", "a=1&b=2", "k=v"},
         "POST /p HTTP/1.1\r\n" + DEFAULT_ACCEPT_LINE + "Referer: {URL}\r\n" + LANGUAGE_LINE +
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\nCookie: k=v\r\n" +
             DEFAULT_AGENT_LINE + "\r\n",
         "a=1&b=2"},
        // Only the transport's own length line, which any POST carries.
        {"POST with an empty body",
         {"/p", "POST"},
         "POST /p HTTP/1.1\r\n" + DEFAULT_ACCEPT_LINE + "Referer: {URL}\r\n" + LANGUAGE_LINE + DEFAULT_AGENT_LINE +
             "Content-Length: 0\r\n\r\n",
         ""},
        {"no path requests /",
         {""},
         "GET / HTTP/1.1\r\n" + DEFAULT_ACCEPT_LINE + "Referer: {URL}\r\n" + LANGUAGE_LINE + DEFAULT_AGENT_LINE +
             "\r\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        RequestForm form = c.form;
        // Cases hold only the path, and each case gets a fresh server. For example "/su?wd=%61"
        // becomes that server's origin followed by the path, and the same full URL is what the
        // Referer line must echo.
        form.url = server.url("") + form.url;
        const auto result = run(form);
        // Index 0 is this case's request because the server was created for this case alone.
        const auto seen = server.wait_for_request(0);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(without_line(seen->raw_head, "Host: " + server.host_port() + "\r\n"), with_url(c.head, form.url));
        EXPECT_EQ(seen->header_count("Host"), 1u);
        EXPECT_EQ(seen->body, c.body_on_wire);
        EXPECT_EQ(result.body, "OK");
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.ending, web::RawAnswer::Ending::answered);
    }
}

struct PartsCase {
    const char* name;
    std::string url;
    std::string host;
    int port;
    bool secure;
    std::string path;
};

TEST(RawHttpRequest, HostPortAndScheme) {
    // In the first case, the text https anywhere in the URL, even inside the query, makes the
    // request secure on port 443 and overrides the explicit :8080. Host names come out lower-cased
    // while the path keeps its case. A colon with no digits falls back to port 80.
    const PartsCase cases[] = {
        {"https anywhere in the URL: port 443, secure", "http://Example.com:8080/a?u=https://x", "example.com", 443,
         true, "/a?u=https://x"},
        {"explicit port", "http://example.com:8080/p", "example.com", 8080, false, "/p"},
        {"no scheme, explicit port", "example.com:81/q", "example.com", 81, false, "/q"},
        {"no path", "http://example.com", "example.com", 80, false, "/"},
        {"colon without a number: default port", "http://example.com:/x", "example.com", 80, false, "/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // request_of({c.url}) leaves every other field at its default, so no proxy is set, and the
        // last check expects none.
        const auto request = web::raw_http_request(request_of({c.url}));
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->host, c.host);
        EXPECT_EQ(request->port, c.port);
        EXPECT_EQ(request->secure, c.secure);
        EXPECT_EQ(request->object_path, c.path);
        EXPECT_TRUE(request->proxy.empty());
    }
}

TEST(RawHttpRequest, NothingToSendGivesNoRequest) {
    // A port above 65535, a negative port and an empty host each give no request at all.
    for (const RequestForm& form :
         {RequestForm{"http://example.com:70000/"}, RequestForm{"http://example.com:-1/"}, RequestForm{"http:///x"}}) {
        SCOPED_TRACE(form.url);
        EXPECT_FALSE(web::raw_http_request(request_of(form)).has_value());
    }
}

TEST(RawHttpRequest, FlagsFromTheRequest) {
    auto request = web::raw_http_request(request_of({"http://h/", "GET", "", "", "k=v", false, "127.0.0.1:3128"}));
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(request->follow_redirects);
    EXPECT_EQ(request->cookie_store, nullptr);
    EXPECT_EQ(request->proxy, "127.0.0.1:3128");
    EXPECT_FALSE(request->proxy_for_https);

    // A blank cookie text (half- or full-width spaces) lets the store in.
    request = web::raw_http_request(request_of({"http://h/", "GET", "", "", " " + gbk(u8"　")}));
    // This form leaves follow at its default, true.
    EXPECT_TRUE(request->follow_redirects);
    EXPECT_EQ(request->cookie_store, &platform::process_cookie_store());
    // The untrimmed cookie text still goes out.
    EXPECT_TRUE(std::ranges::any_of(request->header_lines,
                                    [](const std::string& line) { return line.starts_with("Cookie: "); }));
}

TEST_F(RawRequest, FailuresGiveAnEmptyAnswerThatSaysSo) {
    // Starting and destroying a server yields a local port that was just listening and now has no
    // listener.
    int closed_port;
    {
        FakeHttpServer gone;
        closed_port = gone.port();
    }
    // One URL fails at connect time and the other has no host. Both must come back as
    // Ending::failed with an error text and every other field empty.
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(closed_port) + "/", "http:///x"s}) {
        SCOPED_TRACE(url);
        // Cookie text c=1 puts a Cookie line on the failing request too; returned_cookies must
        // still be empty.
        const auto result = run({url, "GET", "", "", "c=1"});
        EXPECT_EQ(result.ending, web::RawAnswer::Ending::failed);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.body, "");
        EXPECT_EQ(result.returned_cookies, "");
        EXPECT_EQ(result.raw_headers, "");
    }
}

TEST_F(RawRequest, SetCookieLinesReturnedAndStoredEvenPastTwoKilobytesOfHead) {
    // 3000 filler bytes push both Set-Cookie lines past the first two kilobytes of the head; 0 is
    // the short case.
    for (std::size_t filler : {0u, 3000u}) {
        SCOPED_TRACE(filler);
        // The fixture clears only once per test, so each pass clears the store itself before
        // expecting exactly A and B in it.
        platform::process_cookie_store().clear();
        FakeHttpServer server([&](const auto&) {
            return Reply::status(
                200, "OK",
                {{"X-Filler", std::string(filler, 'f')}, {"Set-Cookie", "A=1; path=/"}, {"Set-Cookie", "B=2; path=/"}},
                "hi");
        });
        // The request's own cookie text keeps the store out of the request, not out of
        // the storing.
        const auto result = run({server.url("/x"), "GET", "", "", "own=1"});
        EXPECT_EQ(result.body, "hi");
        // Returned cookies are the name=value parts only, each followed by a semicolon. For
        // example "A=1; path=/" and "B=2; path=/" give "A=1;B=2;", while the store renders the
        // same pair as "A=1; B=2".
        EXPECT_EQ(result.returned_cookies, "A=1;B=2;");
        EXPECT_TRUE(result.raw_headers.starts_with("HTTP/1.1 200 OK\r\n"));
        EXPECT_NE(result.raw_headers.find("Set-Cookie: B=2; path=/\r\n"), std::string::npos);
        // raw_headers holds the whole head, so it is longer than the filler alone.
        EXPECT_GT(result.raw_headers.size(), filler);
        EXPECT_EQ(platform::process_cookie_store().header_for("127.0.0.1", "/"), "A=1; B=2");
    }
}

TEST_F(RawRequest, StoredCookieGoesOutOnRawRequestsOnly) {
    FakeHttpServer server([](const test_support::RecordedRequest& request) {
        if (request.target == "/set")
            return Reply::status(200, "OK", {{"Set-Cookie", "S=1; path=/"}});
        return Reply::text("x");
    });
    // Four calls in order. A raw request gets S=1 stored, and a raw request with no cookie text
    // must then carry it. A raw request with its own text must carry only that text, and a page
    // fetch must carry no Cookie line.
    run({server.url("/set")});
    run({server.url("/next")});
    run({server.url("/own"), "GET", "", "", "k=v"});
    web::fetch_page({.url = server.url("/page")});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("Cookie"), std::nullopt);
    EXPECT_EQ(requests[1].header("Cookie"), "S=1");
    EXPECT_EQ(requests[2].header("Cookie"), "k=v");
    // Exactly one Cookie line: the request's own text replaces the stored cookie instead of adding
    // a second line.
    EXPECT_EQ(requests[2].header_count("Cookie"), 1u);
    EXPECT_EQ(requests[3].target, "/page");
    EXPECT_EQ(requests[3].header("Cookie"), std::nullopt);
}

TEST_F(RawRequest, RedirectFollowedOnlyWhenAsked) {
    FakeHttpServer server([](const test_support::RecordedRequest& request) {
        if (request.target == "/from")
            return Reply::status(302, "Found", {{"Location", "/to"}}, "moved");
        return Reply::text("arrived");
    });
    // Following takes /from then /to, two requests, and returns /to's body. Not following takes
    // one request and returns the 302's own body, making three requests in all.
    EXPECT_EQ(run({server.url("/from")}).body, "arrived");
    EXPECT_EQ(run({server.url("/from"), "GET", "", "", "", false}).body, "moved");
    EXPECT_EQ(server.request_count(), 3u);
}

} // namespace
