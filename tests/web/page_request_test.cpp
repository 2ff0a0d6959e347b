// The request a result page goes out as, byte for byte, and what comes back of the
// answers that are not a plain page.

#include "web/page_fetch.h"

#include <gtest/gtest.h>

#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"
#include "web/browser_headers.h"

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

constexpr const char* DEFAULT_AGENT_LINE = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";
constexpr const char* DEFAULT_TAIL = "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n";

class PageRequest : public ::testing::Test {
protected:
    // The cookie store is shared by the whole process, and the handler below serves every test.
    // Each target the tests use maps to one kind of answer, and any other target echoes "page "
    // plus the target, so a test can tell which request was answered.
    PageRequest() {
        // The store lives for the process; every test starts from an empty one.
        platform::process_cookie_store().clear();
        server.set_handler([](const RecordedRequest& r) {
            // Answers with a Set-Cookie header so that a test can see whether the fetch stores it.
            if (r.target == "/set")
                return Reply::status(200, "OK", {{"Set-Cookie", "a=1; path=/"}}, "set");
            // Redirects to itself with no end, so only the fetch's own redirect cap stops the
            // chain.
            if (r.target == "/loop")
                return Reply::redirect("/loop");
            if (r.target == "/404")
                return Reply::status(404, "Not Found", {}, "no such page");
            if (r.target == "/500")
                return Reply::status(500, "Internal Server Error", {}, "broken");
            if (r.target == "/zero")
                return Reply::text(std::string(reinterpret_cast<const char*>(u8"中文")) + std::string(1, '\0') +
                                   "tail");
            if (r.target == "/reset") {
                // The head promises 100 body bytes but only ten follow before the reset. The fetch
                // is expected to keep the ten that arrived.
                Reply reply = Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
                reply.reset = true;
                return reply;
            }
            return Reply::text("page " + r.target);
        });
    }

    // Waits for the request with this 0-based index in arrival order. If it never comes, the test
    // is marked failed and an empty request is returned, so the comparisons that follow fail
    // instead of reading an empty optional.
    RecordedRequest request(std::size_t index) {
        auto recorded = server.wait_for_request(index);
        EXPECT_TRUE(recorded) << "request " << index << " never arrived";
        return recorded.value_or(RecordedRequest{});
    }
    // The expected Host line. In every expected head it comes last, just before the blank line.
    std::string host_line() const { return "Host: " + server.host_port() + "\r\n"; }

    FakeHttpServer server;
};

TEST_F(PageRequest, SendsTheRequestAsBuilt) {
    const std::string base = server.url();
    // server.url() ends in a slash, as the "p?q=1" case shows by joining base and "p?q=1" into the
    // target "/p?q=1". Dropping that slash gives an address with no path at all.
    const std::string base_no_slash = base.substr(0, base.size() - 1);
    // The scheme and the path are both upper-case, and the expected request line keeps the path's
    // case unchanged.
    const std::string upper_scheme = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/Up/Case?Q=A";
    const web::HeaderLine agent[] = {{"User-Agent", "Bot/2.0"}};
    const web::HeaderLine accept_and_referer[] = {{"accept", "text/html"}, {"Referer", "http://r.example/"}};
    std::string browser_lines;
    // The exact "name: value\r\n" text of the browser headers, in their order, as the
    // browser-headers case expects it to be sent.
    for (const web::HeaderLine& line : web::DESKTOP_BROWSER_HEADERS)
        browser_lines.append(line.name).append(": ").append(line.value).append("\r\n");
    struct Case {
        const char* name;
        std::string url;
        web::HeaderLines headers; // the request's own lines
        std::string request_line;
        std::string lines_before_host; // the block as sent, then our own User-Agent when added
    };
    const std::vector<Case> cases = {
        {"no lines of its own", base + "p?q=1", {}, "GET /p?q=1 HTTP/1.1",
         "Accept: */*\r\nReferer: " + base + "p?q=1\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE},
        {"a user agent only", base + "ua", agent, "GET /ua HTTP/1.1",
         "User-Agent: Bot/2.0\r\nAccept: */*\r\nReferer: " + base + "ua\r\n" + DEFAULT_TAIL},
        {"a lower-case accept and a referer", base + "la", accept_and_referer, "GET /la HTTP/1.1",
         "accept: text/html\r\nReferer: http://r.example/\r\nAccept: */*\r\n" + std::string(DEFAULT_TAIL) +
             DEFAULT_AGENT_LINE},
        {"an engine's browser headers", base + "b", web::DESKTOP_BROWSER_HEADERS, "GET /b HTTP/1.1",
         browser_lines + "Referer: " + base + "b\r\n" +
             "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"an upper-case scheme keeps the path's case", upper_scheme, {}, "GET /Up/Case?Q=A HTTP/1.1",
         "Accept: */*\r\nReferer: " + upper_scheme + "\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE},
        {"no scheme", server.host_port() + "/bare", {}, "GET /bare HTTP/1.1",
         "Accept: */*\r\nReferer: " + server.host_port() + "/bare\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE},
        {"no path", base_no_slash, {}, "GET / HTTP/1.1",
         "Accept: */*\r\nReferer: " + base_no_slash + "\r\n" + DEFAULT_TAIL + DEFAULT_AGENT_LINE},
    };
    // Index i matches the recorded request because each case sends exactly one request, in order,
    // to the same server.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const web::PageFetch page = web::fetch_page({.url = c.url, .headers = c.headers});
        const RecordedRequest recorded = request(i);
        // The whole head is compared byte for byte: the request line, the lines, Host last, and
        // the closing blank line.
        EXPECT_EQ(recorded.raw_head, c.request_line + "\r\n" + c.lines_before_host + host_line() + "\r\n");
        EXPECT_EQ(recorded.body, "");
        EXPECT_EQ(page.text, "page " + recorded.target);
    }
}

// A cookie is already stored for the host, yet neither request carries a Cookie header.
TEST_F(PageRequest, NoCookieIsSentOrKept) {
    platform::process_cookie_store().store("127.0.0.1", "old", "1; path=/");
    EXPECT_EQ(web::fetch_page({.url = server.url("/set")}).text, "set");
    EXPECT_EQ(web::fetch_page({.url = server.url("/next")}).text, "page /next");
    EXPECT_FALSE(request(0).header("Cookie"));
    EXPECT_FALSE(request(1).header("Cookie"));
    // Only the seeded cookie is left, so the Set-Cookie from /set was not kept either.
    EXPECT_EQ(platform::process_cookie_store().header_for("127.0.0.1", "/"), "old=1");
}

TEST_F(PageRequest, ErrorPagesBrokenAnswersAndRedirectLoopsGiveWhatArrived) {
    struct Case {
        const char* path;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"/404", "no such page"},
             {"/500", "broken"},
             {"/reset", "0123456789"},
             {"/zero", test_support::gbk(u8"中文")},
             {"/loop", ""},
         }) {
        SCOPED_TRACE(c.path);
        // Each answer gives its body as it arrived, whatever its status. The /zero body comes back
        // converted to GBK and cut at its zero byte, so "tail" is lost; the /loop chain gives an
        // empty text.
        EXPECT_EQ(web::fetch_page({.url = server.url(c.path)}).text, c.text);
    }
    // A loop ends after the first request and 20 redirects.
    EXPECT_EQ(server.request_count(), 4u + 21u);
}

// With no host there is nothing to connect to. The text is empty, an error is set, and final_url
// is the URL as given.
TEST_F(PageRequest, AnAddressWithoutAHostOpensNothing) {
    const web::PageFetch page = web::fetch_page({.url = "http:///nohost"});
    EXPECT_EQ(page.text, "");
    EXPECT_FALSE(page.error.empty());
    EXPECT_EQ(page.final_url, "http:///nohost");
}

} // namespace
