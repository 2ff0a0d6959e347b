// Runs that record into the history across runs: their rows and record, only-new on
// several engines, and the pace a later program starts from.

#include <gtest/gtest.h>

#include <set>

#include "controller_fixture.h"
#include "engines/engine_list.h"
#include "history/site_history.h"
#include "platform/file_io.h"

namespace {

using run_test::result_page;

class HistoryRunTest : public run_test::ControllerTest {
protected:
    // Opens the history kept in the test's temporary program folder. A null result fails the test
    // and shows the error text.
    std::shared_ptr<history::SiteHistory> open_history() {
        history::OpenOutcome outcome{};
        std::string error;
        std::shared_ptr<history::SiteHistory> history =
            history::SiteHistory::open(platform::from_native_path(directory.path().toStdString()), outcome, error);
        EXPECT_TRUE(history) << error;
        return history;
    }

    // Clears earlier reports, then records every report of controller c. Call it once per
    // controller, before its search.
    void record_reports(run::RunController& c) {
        reports.clear();
        QObject::connect(&c, &run::RunController::report_changed,
                         [this](const harvest::RunReport& report) { reports.push_back(report); });
    }

    std::vector<harvest::RunReport> reports;
};

// old.example is recorded and flushed before the run, so the run finds it already harvested.
TEST_F(HistoryRunTest, OnlyNewLeavesOutTheSitesOfEarlierRunsOnEveryEngine) {
    test_support::FakeHttpServer sogou;
    sogou.set_handler([](const test_support::RecordedRequest&) {
        return test_support::Reply::text("<div class=\"rb\"><h3 class=\"pt\"><a href=\"http://s.example/\">s</a></h3>"
                                         "</div><div class=\"rb\"><h3 class=\"pt\"><a href=\"http://old.example/\">"
                                         "o</a></h3></div>");
    });
    // Baidu answers old and new, and Sogou answers s and old, so old.example comes up on both
    // engines.
    serve([](const std::string&, int) { return result_page({"old.example", "new.example"}); });
    auto history = open_history();
    ASSERT_TRUE(history);
    history->record_row({.site_url = "http://old.example/"}, 1);
    ASSERT_TRUE(history->flush());

    harvest::RunContext context{.program_dir = directory.path().toStdString(),
                                .settings = {harvest::Millis(0), harvest::Millis(0)}};
    context.engine_services = {{"baidu", server.url("")}, {"sogou", sogou.url("")}};
    run_test::Rows rows;
    run::RunController c(context, rows);
    c.set_history(history);
    record_reports(c);
    c.set_pages_text("1");
    // only_new is set for both engines at once, so each of them must skip old.example.
    c.search({.long_tail = "k", .engines = {&engines::baidu_engine(), &engines::sogou_engine()}, .only_new = true});
    ASSERT_TRUE(runs_ended(c));

    std::set<std::string> sites;
    for (const results::ResultRow& row : rows.rows)
        sites.insert(row.site_url);
    // Only the sites that were new to the history remain; old.example is left out on both engines.
    EXPECT_EQ(sites, (std::set<std::string>{"http://new.example/", "http://s.example/"}));
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().only_new);
    // old.example counts once for the keyword, as a site is met once per keyword.
    EXPECT_EQ(reports.back().already_harvested, 1);
    EXPECT_EQ(reports.back().rows, 2);

    // Every listed row and the run's record are in the history.
    history->flush();
    // The bound is now + 1 ms so that a row recorded in this very millisecond still counts as
    // known.
    EXPECT_TRUE(history->known_before("http://s.example/", history::now_ms() + 1));
    int kept = 0;
    history->for_each_site([&](const history::SiteRecord& site) {
        // Only old.example's times are summed; every other site adds 0.
        kept += site.row.site_url == "http://old.example/" ? static_cast<int>(site.times) : 0;
        return true;
    });
    EXPECT_EQ(kept, 2); // recorded by the earlier run, met again by this one
}

// On page 2 of "a" (offset 10) the first run gets a security-check title. The run takes it as a
// block and learns a pace from it; with both back-offs at 50 ms the pace stays short.
TEST_F(HistoryRunTest, ALaterProgramStartsAtThePaceTheHistoryKept) {
    serve([](const std::string& word, int offset) {
        return word == "%61" && offset == 10
                   ? std::string(reinterpret_cast<const char*>(u8"<title>百度安全验证</title>"))
                   : result_page({});
    });
    const harvest::RunSettings settings{.row_pause = harvest::Millis(0),
                                        .end_wait = harvest::Millis(0),
                                        .first_back_off = harvest::Millis(50),
                                        .longest_back_off = harvest::Millis(50)};
    double learnt = 0;
    {
        run::RunController& first = make(settings);
        const auto first_history = open_history();
        first.set_history(first_history);
        record_reports(first);
        search(first, "a", "2");
        ASSERT_TRUE(runs_ended(first));
        ASSERT_FALSE(reports.empty());
        learnt = reports.back().interval_seconds;
        ASSERT_GT(learnt, 0);
        ASSERT_TRUE(first_history->flush());
    }
    // The later controller opens the history afresh; its very first report must already carry the
    // pace the first run learnt.
    run::RunController& later = make(settings);
    later.set_history(open_history());
    record_reports(later);
    search(later, "b", "1");
    ASSERT_TRUE(runs_ended(later));
    ASSERT_FALSE(reports.empty());
    // The interval is read back from the history, so it is compared within a millisecond rather
    // than exactly.
    EXPECT_NEAR(reports.front().interval_seconds, learnt, 0.001);
}

} // namespace
