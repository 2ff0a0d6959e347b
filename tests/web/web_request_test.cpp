/*
 * Tests web::web_request and fetch_page_text. web_request takes positional arguments: URL, method
 * number and post text, then pointers for supplied cookies, returned cookies, the header block and
 * returned headers, then a flag that stops redirects and a pointer to the post bytes. The
 * WebRequest fixture empties the process cookie store and routes paths on one shared
 * FakeHttpServer to canned replies, so request indices count every request a test makes. The tests
 * check the exact head sent and how cookies move between caller, answer and store. They also check
 * redirect handling, and what comes back when answers are errors, cut short or absent.
 */
#include "web/web_request.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

// Agent line added last when the caller's block has no User-Agent; it differs from the raw path's
// default.
constexpr const char* DEFAULT_AGENT_LINE = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";
// Sent on every request right after Referer, GETs included, so even a plain GET carries the form
// Content-Type.
constexpr const char* DEFAULT_TAIL = "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n";

class WebRequest : public ::testing::Test {
protected:
    WebRequest() {
        // The store lives for the process; every test starts from an empty one.
        platform::process_cookie_store().clear();
        // /set sets two cookies, one under a lower-case header name, and /moved redirects once
        // while /loop redirects to itself. /404 and /500 return error pages, and /big-head puts a
        // 6000-byte header before its Set-Cookie. /zero returns UTF-8 text with a NUL inside, and
        // /reset promises 100 body bytes, sends 10 and resets the connection. Every other path
        // answers "page " plus its target.
        server.set_handler([](const RecordedRequest& r) {
            if (r.target == "/set")
                return Reply::status(200, "OK", {{"Set-Cookie", "a=1; path=/"}, {"set-cookie", "b=2"}}, "set");
            if (r.target == "/moved")
                return Reply::status(302, "Found", {{"Location", "/target"}}, "moved");
            if (r.target == "/loop")
                return Reply::redirect("/loop");
            if (r.target == "/404")
                return Reply::status(404, "Not Found", {}, "no such page");
            if (r.target == "/500")
                return Reply::status(500, "Internal Server Error", {}, "broken");
            if (r.target == "/big-head")
                return Reply::status(200, "OK",
                                     {{"X-Padding", std::string(6000, 'p')}, {"Set-Cookie", "late=9; path=/"}}, "body");
            if (r.target == "/zero")
                return Reply::text(std::string(reinterpret_cast<const char*>(u8"中文")) + std::string(1, '\0') +
                                   "tail");
            if (r.target == "/reset") {
                Reply reply = Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
                reply.reset = true;
                return reply;
            }
            return Reply::text("page " + r.target);
        });
    }

    // Waits for the request with that index. If it never arrives, it records a failure but returns
    // an empty RecordedRequest so the remaining checks still run.
    RecordedRequest request(std::size_t index) {
        auto recorded = server.wait_for_request(index);
        EXPECT_TRUE(recorded) << "request " << index << " never arrived";
        return recorded.value_or(RecordedRequest{});
    }
    // Expected Host line; the head comparisons place it after the caller's and default lines and
    // before any Content-Length line.
    std::string host_line() const { return "Host: " + server.host_port() + "\r\n"; }

    FakeHttpServer server;
};

TEST_F(WebRequest, SendsTheRequestAsBuilt) {
    const std::string base = server.url();
    // server.url() ends with a slash; dropping it gives a URL with no path, which must still
    // request /.
    const std::string base_no_slash = base.substr(0, base.size() - 1);
    struct Case {
        const char* name;
        std::string url;
        // Performs the request for one case. headers and post_bytes arrive empty, so the case can
        // fill them and the loop can read back what web_request left in them.
        std::function<text::ByteBlock(const std::string& url, std::string& headers, text::ByteBlock& post_bytes)> call;
        std::string request_line;
        std::string lines_before_host; // the block as sent, then our own User-Agent when added
        std::string after_host;
        std::string body;
    };
    // Passes only the URL and leaves every optional argument at its default, so the process store
    // and all default lines apply.
    auto plain = [](const std::string& url, std::string&, text::ByteBlock&) { return web::web_request(url); };
    const std::vector<Case> cases = {
        {"no option", base + "p?q=1", plain, "GET /p?q=1 HTTP/1.1",
         "Accept: */*\r\nReferer: " + base + "p?q=1\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE, "", ""},
        {"user agent only", base + "ua",
         [](const std::string& url, std::string& headers, text::ByteBlock&) {
             // With a caller's User-Agent the default agent line is not added, and the caller's
             // line goes first.
             headers = "User-Agent: Bot/2.0";
             return web::web_request(url, 0, {}, nullptr, nullptr, &headers);
         },
         "GET /ua HTTP/1.1", "User-Agent: Bot/2.0\r\nAccept: */*\r\nReferer: " + base + "ua\r\n" + DEFAULT_TAIL, "",
         ""},
        {"lower-case accept and a cookie line of the caller's", base + "la",
         [](const std::string& url, std::string& headers, text::ByteBlock&) {
             headers = "accept: text/html\r\nCookie: x=1";
             std::string cookies = "c=3";
             return web::web_request(url, 0, {}, &cookies, nullptr, &headers);
         },
         "GET /la HTTP/1.1",
         "accept: text/html\r\nCookie: x=1\r\nAccept: */*\r\nReferer: " + base + "la\r\n" + DEFAULT_TAIL +
             "Cookie: c=3\r\n" + DEFAULT_AGENT_LINE,
         "", ""},
        {"method 1 with post data", base + "post",
         [](const std::string& url, std::string& headers, text::ByteBlock& post_bytes) {
             // Method 1 sends POST with the post text as body; on return post_bytes holds the 7
             // bytes that were sent.
             return web::web_request(url, 1, "a=1&b=2", nullptr, nullptr, &headers, nullptr, false, &post_bytes);
         },
         "POST /post HTTP/1.1", "Accept: */*\r\nReferer: " + base + "post\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE,
         "Content-Length: 7\r\n", "a=1&b=2"},
        {"method 2 sends GET with the body", base + "get-body",
         [](const std::string& url, std::string& headers, text::ByteBlock& post_bytes) {
             // Method 2 sends a GET whose body is the post_bytes already given, so the post text
             // "ignored" never goes out.
             post_bytes = "raw";
             return web::web_request(url, 2, "ignored", nullptr, nullptr, &headers, nullptr, false, &post_bytes);
         },
         "GET /get-body HTTP/1.1",
         "Accept: */*\r\nReferer: " + base + "get-body\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE,
         "Content-Length: 3\r\n", "raw"},
        {"upper-case scheme keeps the path's case",
         "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/Up/Case?Q=A", plain, "GET /Up/Case?Q=A HTTP/1.1",
         "Accept: */*\r\nReferer: HTTP://127.0.0.1:" + std::to_string(server.port()) + "/Up/Case?Q=A\r\n" +
             DEFAULT_TAIL + DEFAULT_AGENT_LINE,
         "", ""},
        {"no scheme", server.host_port() + "/bare", plain, "GET /bare HTTP/1.1",
         "Accept: */*\r\nReferer: " + server.host_port() + "/bare\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE, "", ""},
        {"no path", base_no_slash, plain, "GET / HTTP/1.1",
         "Accept: */*\r\nReferer: " + base_no_slash + "\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE, "", ""},
    };
    // Case i checks request i, which holds only because every case makes exactly one request to
    // the shared server, with no redirect.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string headers;
        text::ByteBlock post_bytes;
        const text::ByteBlock body = c.call(c.url, headers, post_bytes);
        const RecordedRequest recorded = request(i);
        // Full head: request line, the caller's lines and defaults, Host, Content-Length when a
        // body was sent, then the blank line.
        EXPECT_EQ(recorded.raw_head,
                  c.request_line + "\r\n" + c.lines_before_host + host_line() + c.after_host + "\r\n");
        EXPECT_EQ(recorded.body, c.body);
        // Every route used here falls through to the default reply, so the body echoes the target.
        EXPECT_EQ(body, "page " + recorded.target);
        if (!headers.empty()) {
            // On return `headers` holds the block that was sent, CR LF between lines.
            EXPECT_TRUE(recorded.raw_head.find(headers + "\r\n") != std::string::npos) << headers;
        }
        if (!c.body.empty()) {
            EXPECT_EQ(post_bytes, c.body);
        }
    }
}

TEST_F(WebRequest, CookiesOmittedUseTheProcessStoreAndSuppliedOnesDoNot) {
    std::string returned_cookies, returned_headers;
    // A null cookie pointer means the process store is used both ways. The answer's cookies are
    // stored and handed back joined by "; ".
    EXPECT_EQ(web::web_request(server.url("/set"), 0, {}, nullptr, &returned_cookies, nullptr, &returned_headers),
              "set");
    EXPECT_EQ(returned_cookies, "a=1; b=2");
    EXPECT_NE(returned_headers.find("\r\nSet-Cookie: b=2\r\n"), std::string::npos) << "header name normalised";

    // A later call with no cookie argument sends the stored pair.
    web::web_request(server.url("/next"));
    EXPECT_EQ(request(1).header("Cookie"), "a=1; b=2");

    std::string cookies;
    // An empty supplied cookie text keeps the store out entirely: no Cookie line at all, not even
    // an empty one.
    web::web_request(server.url("/next"), 0, {}, &cookies);
    EXPECT_FALSE(request(2).header("Cookie"));
    EXPECT_EQ(web::fetch_page_text(server.url("/next")), "page /next");
    EXPECT_FALSE(request(3).header("Cookie")) << "fetch_page_text always supplies its cookies";
}

TEST_F(WebRequest, SuppliedCookiesAreMergedAndNotStored) {
    std::string cookies, returned_cookies;
    // A supplied cookie pointer receives the answer's cookies merged in as "a=1; b=2", while
    // returned_cookies gets the unspaced "a=1;b=2". Nothing reaches the store, so the next plain
    // call sends no Cookie line.
    web::web_request(server.url("/set"), 0, {}, &cookies, &returned_cookies);
    EXPECT_EQ(returned_cookies, "a=1;b=2");
    EXPECT_EQ(cookies, "a=1; b=2");
    web::web_request(server.url("/next"));
    EXPECT_FALSE(request(1).header("Cookie"));
}

TEST_F(WebRequest, RedirectsFollowedUnlessTurnedOff) {
    std::string returned_headers;
    EXPECT_EQ(web::web_request(server.url("/moved")), "page /target");
    // Passing true as the eighth argument stops at the 302 and returns its body and its head.
    EXPECT_EQ(web::web_request(server.url("/moved"), 0, {}, nullptr, nullptr, nullptr, &returned_headers, true),
              "moved");
    EXPECT_TRUE(returned_headers.starts_with("HTTP/1.1 302 Found\r\n")) << returned_headers;

    // A loop ends with the body of the last redirect answer.
    const std::size_t before = server.request_count();
    EXPECT_EQ(web::fetch_page_text(server.url("/loop")), "");
    // The loop makes 21 requests, the first plus 20 followed redirects, before following stops.
    EXPECT_EQ(server.request_count() - before, 21u);
}

TEST_F(WebRequest, ErrorPagesAndBrokenAnswersReturnWhatArrived) {
    struct Case {
        const char* path;
        std::string body;
    };
    // Error statuses still return their bodies. /reset returns the 10 bytes that arrived before
    // the reset, though 100 were promised. /zero's text comes back as GBK and ends at the NUL, so
    // "tail" is dropped.
    for (const Case& c : std::vector<Case>{
             {"/404", "no such page"},
             {"/500", "broken"},
             {"/reset", "0123456789"},
             {"/zero", test_support::gbk(u8"中文")},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(web::fetch_page_text(server.url(c.path)), c.body);
    }
}

TEST_F(WebRequest, LongHeaderBlockIsReadWhole) {
    std::string cookies, returned_cookies, returned_headers;
    // The 6000-byte padding header precedes Set-Cookie, so the cookie is found only if the whole
    // head is read. With supplied cookies the returned text is the bare name=value.
    EXPECT_EQ(web::web_request(server.url("/big-head"), 0, {}, &cookies, &returned_cookies, nullptr, &returned_headers),
              "body");
    EXPECT_GT(returned_headers.size(), 6000u);
    EXPECT_NE(returned_headers.find("Set-Cookie: late=9; path=/\r\n"), std::string::npos);
    EXPECT_EQ(returned_cookies, "late=9");
}

TEST_F(WebRequest, UnreachableHostGivesNothing) {
    int closed_port;
    {
        FakeHttpServer gone;
        closed_port = gone.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + "/x";
    // returned_cookies starts as "stale" so the check below shows the failed call overwrites it.
    std::string cookies = "k = v", returned_cookies = "stale", headers, returned_headers;
    EXPECT_EQ(web::web_request(url, 0, {}, &cookies, &returned_cookies, &headers, &returned_headers), "");
    // The request was built and sent: the block is filled, the header text is the
    // blank buffer and no cookie came back.
    EXPECT_TRUE(headers.starts_with("Accept: */*\r\nReferer: " + url));
    // After a failed connect the returned headers come back as 5000 spaces, not empty.
    EXPECT_EQ(returned_headers, std::string(5000, ' '));
    EXPECT_EQ(returned_cookies, "");
    EXPECT_EQ(web::fetch_page_text(url), "");

    // No host at all: nothing is opened and no parameter changes.
    headers = "X: 1";
    returned_headers = "untouched";
    EXPECT_EQ(web::web_request("http:///nohost", 0, {}, nullptr, nullptr, &headers, &returned_headers), "");
    // This contrasts with the closed port above, where the block was still filled in even though
    // nothing answered.
    EXPECT_EQ(headers, "X: 1");
    EXPECT_EQ(returned_headers, "untouched");
}

} // namespace
