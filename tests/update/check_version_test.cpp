#include "update/check_version.h"

#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/gbk_literal.h"

namespace {

using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::Reply;

class FakeVersionView : public update::VersionView {
public:
    std::string latest;
    std::string current = "1.0";
    bool answer_yes = false;
    int asked = 0;
    bool opened_home = false;
    bool greyed = false;
    bool timer_stopped = false;

    void set_latest_version(const std::string& text) override { latest = text; }
    std::string latest_version() const override { return latest; }
    std::string current_version() const override { return current; }
    bool ask_to_update() override {
        ++asked;
        return answer_yes;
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
    const std::vector<Case> cases = {
        {"1.0", false, "1.0", 0, false, false, true},
        {"1.1", false, "1.1", 1, true, false, true},
        {"1.0\r\n", false, "1.0\r\n", 1, true, false, true}, // nothing is trimmed
        {"1.1", true, "1.1", 1, false, true, false},         // Yes: home page, then the program ends
        {"", false, "", 0, false, false, true},              // an empty answer asks nothing
        {"<b>2.0</b>", false, "<b>2.0</b>", 1, true, false, true},
    };
    for (const Case& c : cases) {
        FakeHttpServer server([&](const auto&) { return Reply::text(c.body, "text/plain"); });
        FakeVersionView view;
        view.answer_yes = c.answer_yes;
        update::check_version(view, server.url("/soft/version.txt"));
        EXPECT_EQ(view.latest, c.latest) << c.body;
        EXPECT_EQ(view.asked, c.asked) << c.body;
        EXPECT_EQ(view.greyed, c.greyed) << c.body;
        EXPECT_EQ(view.opened_home, c.opened_home) << c.body;
        EXPECT_EQ(view.timer_stopped, c.timer_stopped) << c.body;
        ASSERT_EQ(server.request_count(), 1u);
        EXPECT_EQ(server.requests()[0].target, "/soft/version.txt");
    }
}

TEST(CheckVersion, Utf8VersionTextArrivesAsGbk) {
    FakeHttpServer server([](const auto&) { return Reply::text("\xE6\xB5\x8B\xE8\xAF\x95", "text/plain"); });
    FakeVersionView view;
    update::check_version(view, server.url("/soft/version.txt"));
    EXPECT_EQ(view.latest, gbk(u8"测试"));
    EXPECT_EQ(view.asked, 1);
}

TEST(CheckVersion, UnreachableServerShowsNothingAndAsksNothing) {
    std::string url;
    {
        FakeHttpServer server;
        url = server.url("/soft/version.txt");
    } // closed: the port now refuses
    FakeVersionView view;
    view.latest = "stale";
    update::check_version(view, url);
    EXPECT_EQ(view.latest, "");
    EXPECT_EQ(view.asked, 0);
    EXPECT_FALSE(view.greyed);
    EXPECT_TRUE(view.timer_stopped);
}

TEST(CheckVersion, DefaultAddressIsAVersionTextInSoft) {
    const std::string url = update::default_version_url();
    EXPECT_NE(url.find("/soft/"), std::string::npos);
    EXPECT_TRUE(url.ends_with(".txt"));
}

} // namespace
