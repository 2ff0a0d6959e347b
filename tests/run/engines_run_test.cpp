// Runs that ask several engines side by side: each site listed once per keyword, rows that
// carry their engine, one engine's block that slows no other, and closing that ends them all.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "engines/engine_list.h"
#include "support/gbk_literal.h"

namespace {

using run_test::pump_until;
using run_test::result_page;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::Reply;

std::string sogou_page(const std::vector<std::string>& sites) {
    std::string page = "<div class=\"results\">";
    for (const std::string& site : sites)
        page += "<div class=\"rb\"><h3 class=\"pt\"><a href=\"http://" + site + "/\">" + site + "</a></h3></div>";
    return page + "</div>";
}

// Builds a Bing-style result list with one b_algo item per site; its links are https, unlike the
// other two engines.
std::string bing_page(const std::vector<std::string>& sites) {
    std::string page = "<ol id=\"b_results\">";
    for (const std::string& site : sites)
        page += "<li class=\"b_algo\"><h2><a href=\"https://" + site + "/\">" + site + "</a></h2></li>";
    return page + "</ol>";
}

class EnginesRunTest : public run_test::ControllerTest {
protected:
    // Each engine name is pointed at its own loopback server. The controller is kept in own, not
    // in the fixture's list, so this class's destructor waits for its runs.
    run::RunController& make_with_engines(harvest::RunSettings settings) {
        harvest::RunContext context{.program_dir = directory.path().toStdString(), .settings = settings};
        context.engine_services = {{"baidu", server.url("")}, {"sogou", sogou.url("")}, {"bing", bing.url("")}};
        own = std::make_unique<run::RunController>(context, own_rows);
        return *own;
    }

    void search_on_all(run::RunController& c, const std::string& long_tail, const char* pages) {
        c.set_pages_text(pages);
        c.search({.long_tail = long_tail,
                  .engines = {&engines::baidu_engine(), &engines::sogou_engine(), &engines::bing_engine()}});
    }

    // The destructor body runs before any member is destroyed, so the runs are checked to have
    // ended while the Sogou and Bing servers still answer.
    ~EnginesRunTest() override {
        if (own) {
            EXPECT_TRUE(runs_ended(*own));
        }
    }

    FakeHttpServer sogou;
    FakeHttpServer bing;
    run_test::Rows own_rows;
    std::unique_ptr<run::RunController> own;
};

// Baidu finds a and b, Sogou finds b and c, Bing finds c and d: four distinct sites, each of which
// must be listed once.
TEST_F(EnginesRunTest, ASiteIsListedOncePerKeywordByTheEngineThatFoundIt) {
    serve([](const std::string&, int) { return result_page({"a.example", "b.example"}); });
    sogou.set_handler([](const test_support::RecordedRequest&) {
        return Reply::text(sogou_page({"b.example", "c.example"}));
    });
    bing.set_handler([](const test_support::RecordedRequest&) {
        return Reply::text(bing_page({"c.example", "d.example"}));
    });
    run::RunController& c = make_with_engines({harvest::Millis(0), harvest::Millis(0)});
    search_on_all(c, "k1", "1");
    ASSERT_TRUE(runs_ended(c));

    std::map<std::string, std::string> engine_of;
    for (const results::ResultRow& row : own_rows.rows) {
        EXPECT_TRUE(engine_of.emplace(row.site_url, row.engine).second) << "listed twice: " << row.site_url;
        EXPECT_EQ(row.keyword, "k1");
    }
    ASSERT_EQ(engine_of.size(), 4u);
    EXPECT_EQ(engine_of["http://a.example/"], "");            // the default engine names none
    EXPECT_EQ(engine_of["http://d.example/"], gbk(u8"必应")); // only Bing had it
    // b.example was found by Baidu and by Sogou, so it may carry either engine's name but never
    // Bing's.
    EXPECT_NE(engine_of["http://b.example/"], gbk(u8"必应"));
    // Each engine was asked as it is asked: 百度 as always, the others as a browser.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].header("Accept-Language").value_or("").starts_with("zh-CN"));
    ASSERT_EQ(sogou.requests().size(), 1u);
    // Every byte of the keyword is percent-encoded, so k1 becomes %6B%31; Sogou counts its pages
    // from 1.
    EXPECT_EQ(sogou.requests()[0].target, "/web?query=%6B%31&page=1");
    EXPECT_EQ(sogou.requests()[0].header("Accept-Language"), "zh-CN,zh;q=0.9");
    EXPECT_NE(sogou.requests()[0].header("User-Agent").value_or("").find("Chrome/"), std::string::npos);
    ASSERT_EQ(bing.requests().size(), 1u);
    EXPECT_EQ(bing.requests()[0].target, "/search?q=%6B%31");
}

TEST_F(EnginesRunTest, OneEngineBlockedWhileTheOthersGoOnThenClosingEndsThemAll) {
    serve([](const std::string& word, int) { return result_page({word + ".baidu.example"}); });
    sogou.set_handler([](const test_support::RecordedRequest& request) {
        // "/web?query=" is 11 characters long, so the next 6 are the encoded keyword; for k1 the
        // site is %6B%31.sogou.example, one per keyword.
        return Reply::text(sogou_page({request.target.substr(11, 6) + ".sogou.example"}));
    });
    // Bing refuses everything: its back-off is a minute, longer than the test.
    bing.set_handler([](const test_support::RecordedRequest&) { return Reply::status(403, "Forbidden"); });
    harvest::RunSettings settings{harvest::Millis(0), harvest::Millis(0)};
    // A one-minute first back-off keeps Bing waiting for the rest of the test after its first
    // refusal.
    settings.first_back_off = std::chrono::minutes(1);
    run::RunController& c = make_with_engines(settings);
    search_on_all(c, "k1\r\nk2\r\nk3\r\nk4\r\nk5", "1");
    // 5 keywords × one row each from Baidu and Sogou gives 10 rows; Bing adds none.
    ASSERT_TRUE(pump_until([&] { return own_rows.rows.size() == 10; }, std::chrono::seconds(20)))
        << own_rows.rows.size() << " rows";
    EXPECT_EQ(server.requests().size(), 5u);
    EXPECT_EQ(sogou.requests().size(), 5u);
    // Bing was asked once, and its run is still waiting while the other two have finished.
    EXPECT_EQ(bing.requests().size(), 1u);
    EXPECT_EQ(c.live_runs(), 1); // Bing still waits out its back-off

    const auto closing = std::chrono::steady_clock::now();
    // end_runs has to cut Bing's minute-long wait. The 3 s bound below shows that the wait was not
    // sat out, and the request count after it shows that no new request was made.
    c.end_runs();
    ASSERT_TRUE(runs_ended(c, std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(3));
    EXPECT_EQ(bing.requests().size(), 1u);
}

// Bing alone: the run is its own, and a later page that repeats page 1 is Bing refusing.
TEST_F(EnginesRunTest, BingRepeatingItsFirstPageIsABlock) {
    // Every page Bing serves holds the same two sites, so page 2 repeats page 1.
    bing.set_handler([](const test_support::RecordedRequest&) {
        return Reply::text(bing_page({"same1.example", "same2.example"}));
    });
    harvest::RunSettings settings{harvest::Millis(0), harvest::Millis(0)};
    // A 10 ms back-off lets the run end quickly after the repeated page counts as a block.
    settings.first_back_off = harvest::Millis(10);
    run::RunController& c = make_with_engines(settings);
    std::vector<harvest::RunReport> reports;
    QObject::connect(&c, &run::RunController::report_changed,
                     [&](const harvest::RunReport& report) { reports.push_back(report); });
    // Two pages: page 1 lists its 2 rows, and page 2 is taken as a block, so it adds no rows.
    c.set_pages_text("2");
    c.search({.long_tail = "k1", .engines = {&engines::bing_engine()}});
    ASSERT_TRUE(runs_ended(c));
    ASSERT_EQ(own_rows.rows.size(), 2u);
    EXPECT_EQ(own_rows.rows[0].engine, gbk(u8"必应"));
    EXPECT_EQ(own_rows.rows[1].page, 1);
    EXPECT_EQ(bing.requests().size(), 2u);
    EXPECT_EQ(server.requests().size(), 0u);
    ASSERT_FALSE(reports.empty());
    // One page is counted for entries and the repeated one as blocked.
    EXPECT_EQ(reports.back().entries, 1);
    EXPECT_EQ(reports.back().blocked, 1);
    EXPECT_TRUE(reports.back().engines.empty()); // one engine: the run's own report
}

} // namespace
