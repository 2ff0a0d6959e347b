/*
 * Tests fetch_page against a fake server whose handler picks its answer by request target. Each
 * case checks status, final URL, the redirect chain, whether an error was reported, too_large and
 * the text. The fixture clears the process cookie store first, so the final cookie check sees only
 * what these fetches stored.
 */
#include "web/page_fetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "support/gbk_literal.h"

namespace {

using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::RecordedRequest;
using test_support::Reply;

// A small size_limit keeps the boundary cheap: 1000 bytes are kept, and 1001 fail as too large.
constexpr std::size_t LIMIT = 1000;

class PageFetchTest : public ::testing::Test {
protected:
    PageFetchTest() {
        platform::process_cookie_store().clear();
        server.set_handler([this](const RecordedRequest& r) {
            // The Location header carries surrounding spaces and a fragment. The redirect chain
            // records "/hop2", trimmed and without "#part", and /hop2 then redirects with an
            // absolute URL to /end.
            if (r.target == "/hop1")
                return Reply::status(302, "Found", {{"Location", "  /hop2#part "}});
            if (r.target == "/hop2")
                return Reply::redirect(server.url("/end"), 301);
            if (r.target == "/404")
                return Reply::status(404, "Not Found", {{"Content-Type", "text/html"}}, "<html>missing</html>");
            // The connection is cut after 4 body bytes. The text keeps "0123", and the error is
            // still reported.
            if (r.target == "/reset")
                return test_support::cut_in_body("0123456789", 4, true);
            if (r.target == "/at-limit")
                return Reply::text(std::string(LIMIT, 'a'));
            // This answer sets a cookie, which the check after the loop expects to be absent
            // because the body is over the limit.
            if (r.target == "/over-limit")
                return Reply::status(200, "OK", {{"Set-Cookie", "big=1; path=/"}}, std::string(LIMIT + 1, 'a'));
            if (r.target == "/endless")
                return test_support::endless_body();
            // The default answer is UTF-8 text echoing the target, and the expected text is its
            // GBK form.
            return Reply::text(reinterpret_cast<const char*>(u8"页 ") + r.target);
        });
    }

    FakeHttpServer server;
};

TEST_F(PageFetchTest, OutcomeOfEachKindOfAnswer) {
    // With nothing accepting the connection, status stays 0 and final_url is the requested URL.
    const std::string refused = "http://" + test_support::refusing_host_port() + "/p";
    struct Case {
        const char* name;
        std::string url;
        int status;
        std::string final_url;
        std::vector<std::string> redirects;
        bool failed; // libcurl reports an error
        bool too_large;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain page", server.url("/p"), 200, server.url("/p"), {}, false, false, gbk(u8"页 /p")},
        {"two redirects",
         server.url("/hop1"),
         200,
         server.url("/end"),
         {"/hop2", server.url("/end")},
         false,
         false,
         gbk(u8"页 /end")},
        {"404 with a body", server.url("/404"), 404, server.url("/404"), {}, false, false, "<html>missing</html>"},
        {"refused", refused, 0, refused, {}, true, false, ""},
        {"reset mid-body", server.url("/reset"), 200, server.url("/reset"), {}, true, false, "0123"},
        {"body at the limit",
         server.url("/at-limit"),
         200,
         server.url("/at-limit"),
         {},
         false,
         false,
         std::string(LIMIT, 'a')},
        {"body one byte over", server.url("/over-limit"), 200, server.url("/over-limit"), {}, true, true, ""},
        {"endless body", server.url("/endless"), 200, server.url("/endless"), {}, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // size_limit overrides the default limit, which the next test checks.
        const web::PageFetch page = web::fetch_page({.url = c.url, .size_limit = LIMIT});
        EXPECT_EQ(page.status, c.status);
        EXPECT_EQ(page.final_url, c.final_url);
        EXPECT_EQ(page.redirects, c.redirects);
        // Only whether an error message exists is compared; the message itself is printed to help
        // diagnose a failure.
        EXPECT_EQ(!page.error.empty(), c.failed) << page.error;
        EXPECT_EQ(page.too_large, c.too_large);
        EXPECT_EQ(page.text, c.text);
    }
    // An answer too large to use leaves nothing behind, its cookies included.
    EXPECT_EQ(platform::process_cookie_store().header_for("127.0.0.1", "/"), "");
}

// With no size_limit given, RESULT_PAGE_LIMIT applies. A body of exactly 16 MiB is kept whole,
// while 16 MiB + 1 sets too_large and leaves the text empty.
TEST_F(PageFetchTest, ResultPageLimitIsSixteenMegabytes) {
    constexpr std::size_t limit = 16 * test_support::MiB;
    EXPECT_EQ(web::RESULT_PAGE_LIMIT, limit);
    server.set_handler(
        [](const RecordedRequest& r) { return test_support::long_body(r.target == "/over" ? limit + 1 : limit, 'b'); });
    const web::PageFetch at = web::fetch_page({.url = server.url("/at")});
    EXPECT_FALSE(at.too_large);
    EXPECT_EQ(at.text.size(), limit);
    const web::PageFetch over = web::fetch_page({.url = server.url("/over")});
    EXPECT_TRUE(over.too_large);
    EXPECT_EQ(over.text, "");
}

} // namespace
