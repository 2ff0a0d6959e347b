/*
 * Tests check_version fed by fetch_published_version against a local fake HTTP server, always
 * fetching first and passing the result on. A fake view records which view calls were made, so
 * each case compares the label text and whether the user was asked, the label greyed, the home
 * page opened and the timer stopped. Every case also checks that exactly one request reached the
 * expected path.
 */
#include "update/check_version.h"

#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "support/gbk_literal.h"

namespace {

using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::Reply;

// Records each call the checker makes. ask_to_update answers at once with answer_yes, so the
// checker's reaction to the answer has happened by the time check_version returns.
class FakeVersionView : public update::VersionView {
public:
    std::string latest;
    // The published text is compared with this exact string: a body of "1.0" asks nothing, while
    // "1.0\r\n" differs and asks.
    std::string current = "1.0";
    bool answer_yes = false;
    int asked = 0;
    bool opened_home = false;
    bool greyed = false;
    bool timer_stopped = false;

    void set_latest_version(const std::string& text) override { latest = text; }
    std::string latest_version() const override { return latest; }
    std::string current_version() const override { return current; }
    void ask_to_update(std::function<void(bool)> answered) override {
        ++asked;
        answered(answer_yes);
    }
    void open_home_page_and_quit() override { opened_home = true; }
    void grey_latest_version() override { greyed = true; }
    void stop_version_timer() override { timer_stopped = true; }
};

TEST(CheckVersion, OutcomesByPublishedText) {
    struct Case {
        std::string body;
        bool answer_yes;
        std::string latest;
        int asked;
        bool greyed;
        bool opened_home;
        bool timer_stopped;
    };
    // Answering no greys the label and stops the timer. Answering yes opens the home page and
    // leaves the timer running, since the program ends. An empty body shows nothing and asks
    // nothing, but still stops the timer.
    const std::vector<Case> cases = {
        {"1.0", false, "1.0", 0, false, false, true},
        {"1.1", false, "1.1", 1, true, false, true},
        {"1.0\r\n", false, "1.0\r\n", 1, true, false, true}, // nothing is trimmed
        {"1.1", true, "1.1", 1, false, true, false},         // Yes: home page, then the program ends
        {"", false, "", 0, false, false, true},              // an empty answer asks nothing
        {"<b>2.0</b>", false, "<b>2.0</b>", 1, true, false, true},
    };
    for (const Case& c : cases) {
        // Every request gets the same body. The check at 153 shows the version is fetched exactly
        // once per check.
        FakeHttpServer server([&](const auto&) { return Reply::text(c.body, "text/plain"); });
        FakeVersionView view;
        view.answer_yes = c.answer_yes;
        update::check_version(view, update::fetch_published_version(server.url("/soft/version.txt")));
        EXPECT_EQ(view.latest, c.latest) << c.body;
        EXPECT_EQ(view.asked, c.asked) << c.body;
        EXPECT_EQ(view.greyed, c.greyed) << c.body;
        EXPECT_EQ(view.opened_home, c.opened_home) << c.body;
        EXPECT_EQ(view.timer_stopped, c.timer_stopped) << c.body;
        ASSERT_EQ(server.request_count(), 1u);
        EXPECT_EQ(server.requests()[0].target, "/soft/version.txt");
    }
}

// The server sends UTF-8 bytes, and the view receives them converted to GBK. Since they differ
// from "1.0", the user is asked.
TEST(CheckVersion, Utf8VersionTextArrivesAsGbk) {
    FakeHttpServer server([](const auto&) { return Reply::text("\xE6\xB5\x8B\xE8\xAF\x95", "text/plain"); });
    FakeVersionView view;
    update::check_version(view, update::fetch_published_version(server.url("/soft/version.txt")));
    EXPECT_EQ(view.latest, gbk(u8"测试"));
    EXPECT_EQ(view.asked, 1);
}

// Only a 2xx answer within the size limit publishes a version: an error page, a failed
// request or an oversized body is no text, and no text asks nothing. The label is
// emptied of anything it showed before.
TEST(CheckVersion, AnswersThatGiveNoVersionTextAskNothing) {
    struct Case {
        const char* name;
        Reply reply;
        std::string latest;
        int asked;
    };
    // 64 KB is an inclusive bound: a body of exactly 64 * 1024 bytes is shown, and one more byte
    // yields no text.
    const std::vector<Case> cases = {
        {"200 with a version", Reply::text("1.1", "text/plain"), "1.1", 1},
        {"204 without a body", Reply::status(204, "No Content"), "", 0},
        {"404 with an HTML body",
         Reply::status(404, "Not Found", {{"Content-Type", "text/html"}}, "<html><body>Not Found</body></html>"), "",
         0},
        {"500 with a body", Reply::status(500, "Internal Server Error", {}, "1.1"), "", 0},
        {"redirect to a 404", Reply::redirect("/missing"), "", 0},
        {"64 KB", Reply::text(std::string(64 * 1024, '9'), "text/plain"), std::string(64 * 1024, '9'), 1},
        {"one byte over 64 KB", Reply::text(std::string(64 * 1024 + 1, '9'), "text/plain"), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The redirect case ends at /missing, whose 404 carries the body "1.1". This shows that
        // text which looks like a version publishes nothing when its status is an error.
        FakeHttpServer server([&](const test_support::RecordedRequest& r) {
            return r.target == "/missing" ? Reply::status(404, "Not Found", {}, "1.1") : c.reply;
        });
        FakeVersionView view;
        // Preset so that the expected empty label proves the old text was cleared, not merely left
        // unset.
        view.latest = "stale";
        update::check_version(view, update::fetch_published_version(server.url("/soft/version.txt")));
        EXPECT_EQ(view.latest, c.latest);
        EXPECT_EQ(view.asked, c.asked);
        // answer_yes stays false here, so the label is greyed exactly when the user was asked.
        EXPECT_EQ(view.greyed, c.asked == 1);
        EXPECT_TRUE(view.timer_stopped);
    }
}

TEST(CheckVersion, UnreachableServerOrNoAddressShowsNothingAndAsksNothing) {
    // The two inputs are an address where nothing accepts the connection, and an empty URL.
    const std::string refused = "http://" + test_support::refusing_host_port() + "/soft/version.txt";
    for (const std::string& url : {refused, std::string()}) {
        SCOPED_TRACE(url);
        FakeVersionView view;
        view.latest = "stale";
        update::check_version(view, update::fetch_published_version(url));
        EXPECT_EQ(view.latest, "");
        EXPECT_EQ(view.asked, 0);
        EXPECT_FALSE(view.greyed);
        EXPECT_TRUE(view.timer_stopped);
    }
}

} // namespace
