// Search, Pause and Stop driven on the controller itself, without a window: the button
// states, the run state and the status texts, the runs and the rows they list.

#include "run/run_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller_fixture.h"
#include "support/blocking_call.h"
#include "support/gbk_literal.h"

namespace run {

// Where gtest looks for it when a check of buttons fails.
std::ostream& operator<<(std::ostream& out, const CommandButtons& b) {
    return out << "search " << b.search << " pause " << b.pause << " stop " << b.stop << " save " << b.save;
}

} // namespace run

namespace {

using harvest::RunState;
using run::CommandButtons;
using run_test::pump_until;
using run_test::result_page;
using test_support::gbk;
using Request = std::pair<std::string, int>; // encoded keyword, page offset

class RunControllerTest : public run_test::ControllerTest {};

TEST_F(RunControllerTest, CommandsSetButtonsRunStateAndStatusText) {
    run::RunController& c = controller();
    std::vector<CommandButtons> shown;
    QObject::connect(&c, &run::RunController::buttons_changed, [&](const CommandButtons& b) { shown.push_back(b); });
    EXPECT_EQ(c.buttons(), (CommandButtons{true, true, true, true}));
    struct Step {
        void (*command)(run::RunController&);
        const char* name;
        CommandButtons after;
        RunState run_state;
        std::string status;
    };
    const auto search_nothing = [](run::RunController& controller) { controller.search({}); };
    const auto pause = [](run::RunController& controller) { controller.pause(); };
    const auto stop = [](run::RunController& controller) { controller.stop(); };
    // result_count is still empty: the count's place in the text stays empty.
    const std::string paused_empty = gbk(u8"搜索已暂停 当前共有个网址");
    const std::string stopped_empty = gbk(u8"搜索已停止， 当前共有个网址");
    const Step steps[] = {
        // Search on an empty long-tail list sets the buttons and starts nothing.
        {search_nothing, "search", {false, true, true, false}, RunState::running, ""},
        {pause, "pause", {true, false, true, true}, RunState::paused, paused_empty},
        {stop, "stop", {true, false, false, true}, RunState::stopped, stopped_empty},
        // Only a Search that starts a run sets the run state back to running.
        {search_nothing, "search", {false, true, true, false}, RunState::stopped, stopped_empty},
        {stop, "stop", {true, false, false, true}, RunState::stopped, stopped_empty},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.command(c);
        EXPECT_EQ(c.buttons(), step.after);
        EXPECT_EQ(shown.back(), step.after);
        EXPECT_EQ(c.run_state(), step.run_state);
        EXPECT_EQ(c.status_text(), step.status);
    }
    EXPECT_EQ(c.live_runs(), 0);
    EXPECT_EQ(server.request_count(), 0u);

    // Once rows were listed, the texts carry their count.
    serve([](const std::string&, int) { return result_page({"a.example", "b.example"}); });
    search(c, "k", "1");
    ASSERT_TRUE(runs_ended(c));
    c.pause();
    EXPECT_EQ(c.status_text(), gbk(u8"搜索已暂停 当前共有2个网址"));
    c.stop();
    EXPECT_EQ(c.status_text(), gbk(u8"搜索已停止， 当前共有2个网址"));
}

TEST_F(RunControllerTest, RunRequestsEveryKeywordInOrderAndNumbersItsRows) {
    serve([](const std::string& word, int offset) {
        return word == "%E7%94%B2" && offset == 0 ? result_page({"s1.example", "s2.example"}, "T") : result_page({});
    });
    run::RunController& c = controller();
    int filled = 0;
    QObject::connect(&c, &run::RunController::progress_filled, [&] { ++filled; });
    // A blank line is an empty keyword; the final CR LF adds none.
    search(c, gbk(u8"甲\r\n\r\nb\r\n"), "2");
    EXPECT_EQ(c.buttons(), (CommandButtons{false, true, true, false}));
    EXPECT_EQ(c.live_runs(), 1);
    ASSERT_TRUE(runs_ended(c));

    const std::vector<Request> expected = {{"%E7%94%B2", 0}, {"%E7%94%B2", 10}, {"", 0},
                                           {"", 10},         {"%62", 0},        {"%62", 10}};
    EXPECT_EQ(requests(), expected);
    ASSERT_EQ(listed().size(), 2u);
    EXPECT_EQ(listed()[0].index_text, "0");
    EXPECT_EQ(listed()[0].site_url, "http://s1.example/");
    EXPECT_EQ(listed()[0].title, "T");
    EXPECT_EQ(listed()[1].index_text, "1");
    EXPECT_EQ(listed()[1].site_url, "http://s2.example/");
    EXPECT_EQ(c.result_count(), "2");
    EXPECT_EQ(c.status_text(), gbk(u8"搜索开始， 已搜索到：2个网址"));
    EXPECT_EQ(filled, 2);                           // the bar shown full with every row
    EXPECT_EQ(maxima, (std::vector<int>{2, 2, 2})); // and brought up to the count after every keyword
    // A run that ends by itself leaves the buttons as Search set them.
    EXPECT_EQ(c.buttons(), (CommandButtons{false, true, true, false}));
    // The run let go of what it opened: no semaphore without a thread count.
    EXPECT_EQ(c.free_work_slots(), std::nullopt);
}

// A row's number is its place in the list as it stands when it is listed: after rows were
// removed (Deduplicate, Save) numbering follows the shortened list.
TEST_F(RunControllerTest, RowsAreNumberedByTheListAsItStands) {
    serve([](const std::string&, int) { return result_page({"a.example", "b.example", "c.example"}); });
    run::RunController& c = controller();
    QObject::connect(&c, &run::RunController::status_changed, [this] {
        if (listed().size() == 2)
            rows().clear();
    });
    search(c, "k", "1");
    ASSERT_TRUE(runs_ended(c));
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed()[0].site_url, "http://c.example/");
    EXPECT_EQ(listed()[0].index_text, "0");
    EXPECT_EQ(c.result_count(), "1");
}

TEST_F(RunControllerTest, PagesAreReadAgainBeforeEachKeyword) {
    run::RunController& c = controller();
    std::atomic<bool> changed{false};
    serve([&](const std::string&, int) {
        if (!changed.exchange(true)) {
            // Typed while the first page is being answered.
            auto type = [&c] { c.set_pages_text("1"); };
            test_support::call_blocking(&c, type);
        }
        return result_page({});
    });
    search(c, "k1\r\nk2", "2");
    ASSERT_TRUE(runs_ended(c));
    const std::vector<Request> expected = {{"%6B%31", 0}, {"%6B%31", 10}, {"%6B%32", 0}};
    EXPECT_EQ(requests(), expected);
}

TEST_F(RunControllerTest, BadPageCountsRequestNothingOrTheTruncatedNumber) {
    struct Case {
        const char* pages;
        const char* keyword;
        std::vector<Request> requested;
    };
    const Case cases[] = {
        {"", "a", {}},
        {"abc", "b", {}},
        {"-3", "c", {}},
        {"0", "d", {}},
        {"3.7", "e", {{"%65", 0}, {"%65", 10}, {"%65", 20}}},
    };
    // One controller per case, all running at once.
    std::vector<run::RunController*> controllers;
    for (const Case& c : cases) {
        controllers.push_back(&make());
        search(*controllers.back(), c.keyword, c.pages);
    }
    for (run::RunController* c : controllers)
        ASSERT_TRUE(runs_ended(*c));
    const std::vector<Request> made = requests();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pages \"") + c.pages + "\"");
        std::vector<Request> of_case;
        for (const Request& request : made) {
            if (request.first == run_test::percent_encoded(c.keyword))
                of_case.push_back(request);
        }
        EXPECT_EQ(of_case, c.requested);
    }
}

TEST_F(RunControllerTest, ThreadCountSizesTheSharedSemaphoreAndBadCountsGiveNone) {
    struct Case {
        const char* threads;
        std::optional<int> free_slots_while_harvesting;
    };
    const Case cases[] = {{"", std::nullopt}, {"-3", std::nullopt}, {"3.7", 2}, {"99999999999", INT_MAX - 1}};
    run::RunController& c = controller();
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string("threads \"") + test.threads + "\"");
        std::optional<int> seen = -99;
        serve([&](const std::string&, int) {
            auto look = [&] { seen = c.free_work_slots(); };
            test_support::call_blocking(&c, look);
            return result_page({});
        });
        search(c, "k", "1", test.threads);
        ASSERT_TRUE(runs_ended(c));
        EXPECT_EQ(seen, test.free_slots_while_harvesting);
        // Let go of at the end of the run: the next run sizes a fresh one.
        EXPECT_EQ(c.free_work_slots(), std::nullopt);
    }
}

TEST_F(RunControllerTest, StopDuringARunListsNoMoreRowsButRequestsEveryPage) {
    serve([](const std::string& word, int offset) {
        return result_page(
            {word + std::to_string(offset) + ".a.example", word + std::to_string(offset) + ".b.example"});
    });
    // Three seconds after each row: time enough to press Stop, even on a loaded machine
    // where the row reaches the window late.
    run::RunController& c = make({harvest::Millis(3000), harvest::Millis(0)});
    search(c, "k1\r\nk2", "2");
    ASSERT_TRUE(pump_until([&] { return c.result_count() == "1"; }));
    c.stop();
    EXPECT_EQ(c.status_text(), gbk(u8"搜索已停止， 当前共有1个网址"));
    ASSERT_TRUE(runs_ended(c));
    EXPECT_EQ(c.result_count(), "1");
    EXPECT_EQ(requests().size(), 4u);
    EXPECT_EQ(c.buttons(), (CommandButtons{true, false, false, true}));
}

TEST_F(RunControllerTest, SecondSearchBesideARunningRunSharesLockAndSemaphore) {
    run::RunController& c = controller();
    for (const char* threads : {"1", ""}) {
        SCOPED_TRACE(std::string("threads \"") + threads + "\"");
        std::atomic<int> active{0};
        std::atomic<int> most_active{0};
        serve([&](const std::string&, int) {
            const int now = ++active;
            int most = most_active.load();
            while (now > most && !most_active.compare_exchange_weak(most, now)) {
            }
            // A slow service, so that two harvesters would overlap if nothing kept them apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --active;
            return result_page({});
        });
        const std::size_t before = server.request_count();
        search(c, "k1\r\nk2", "1", threads);
        ASSERT_TRUE(pump_until([&] { return server.request_count() > before; }));
        c.pause();
        c.search({"k1\r\nk2", threads});
        EXPECT_EQ(c.live_runs(), 2);
        ASSERT_TRUE(runs_ended(c));
        EXPECT_EQ(most_active.load(), 1);
        EXPECT_EQ(server.request_count() - before, 4u);
        c.stop();
    }
}

// The pace a run learnt at a blocked page holds for the runs after it, from their start.
TEST_F(RunControllerTest, APaceLearntByARunHoldsForTheNextRun) {
    serve([](const std::string& word, int offset) {
        return word == "%61" && offset == 10
                   ? std::string(reinterpret_cast<const char*>(u8"<title>百度安全验证</title>"))
                   : result_page({});
    });
    run::RunController& c = make({.row_pause = harvest::Millis(0),
                                  .end_wait = harvest::Millis(0),
                                  .first_back_off = harvest::Millis(50),
                                  .longest_back_off = harvest::Millis(50)});
    std::vector<harvest::RunReport> reports;
    QObject::connect(&c, &run::RunController::report_changed,
                     [&](const harvest::RunReport& report) { reports.push_back(report); });
    search(c, "a", "2");
    ASSERT_TRUE(runs_ended(c));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().interval_seconds, 0);
    const double learnt = reports.back().interval_seconds;
    EXPECT_GT(learnt, 0);

    reports.clear();
    search(c, "b", "1");
    ASSERT_TRUE(runs_ended(c));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().interval_seconds, learnt);
    EXPECT_EQ(reports.front().pages, 0);
}

TEST_F(RunControllerTest, TenThousandKeywordsWithGbkAndBlankLinesRunThrough) {
    std::string long_tail;
    for (int i = 0; i < 10000; ++i)
        long_tail += i % 100 == 0 ? std::string() : gbk(u8"长尾词") + std::to_string(i) + "\r\n";
    run::RunController& c = controller();
    search(c, long_tail, "0");
    // Three hand-overs to this thread a keyword: slow on a busy machine.
    ASSERT_TRUE(runs_ended(c, std::chrono::minutes(3)));
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(maxima.size(), 9900u);
}

// The controller goes away while its runs are busy: a page request in flight, or a row
// waiting to be listed on a UI thread that no longer looks at its events. Neither is
// waited out, and no run lists anything more.
TEST_F(RunControllerTest, DestroyingTheControllerEndsItsRunsAtOnce) {
    struct Case {
        const char* name;
        bool answers_first_page;
    };
    for (const Case& test :
         {Case{"request in flight", false}, Case{"rows handed over, never taken, next page in flight", true}}) {
        SCOPED_TRACE(test.name);
        const std::size_t before = server.request_count();
        server.set_handler([&](const test_support::RecordedRequest& request) {
            if (run_test::offset_of(request) != 0 || !test.answers_first_page)
                return test_support::Reply::never_answer();
            // Answered once this thread has stopped looking at its events.
            test_support::Reply reply =
                test_support::Reply::text(result_page({"a.example", "b.example"}), "text/html; charset=utf-8");
            reply.delay = std::chrono::milliseconds(200);
            return reply;
        });
        run_test::Rows own_rows;
        auto c = std::make_unique<run::RunController>(
            harvest::RunContext{directory.path().toStdString(),
                                {harvest::Millis(0), harvest::Millis(600000)},
                                {{"baidu", server.url("")}}},
            own_rows);
        search(*c, "k1\r\nk2", "3");
        ASSERT_TRUE(pump_until([&] { return server.request_count() > before; }));
        // No events are dispatched from here on: a row the run hands over stays untaken.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto start = std::chrono::steady_clock::now();
        c.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(own_rows.rows.empty());
        // A run never waits for the UI thread: past its handed-over rows, it asked for
        // the next page.
        EXPECT_EQ(server.request_count() - before, test.answers_first_page ? 2u : 1u);
    }
}

// The run hands its row over and starts its pause; the row is in the list while the
// pause runs, not after it.
TEST_F(RunControllerTest, ARowIsListedAsItsPauseStarts) {
    serve([](const std::string&, int) { return result_page({"a.example", "b.example"}); });
    run::RunController& c = make({harvest::Millis(60000), harvest::Millis(0)});
    search(c, "k", "1");
    EXPECT_TRUE(pump_until([&] { return listed().size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(c.result_count(), "1");
    EXPECT_EQ(c.live_runs(), 1); // still in its minute's pause
    c.end_runs();
    EXPECT_TRUE(runs_ended(c, std::chrono::seconds(5)));
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(RunControllerTest, EndedRunsStopAtOnceWithoutBeingWaitedFor) {
    // After its keyword the run would wait 15 s: long enough to tell, short enough that a
    // run whose wait does not end fails the test in seconds, not at the test's time limit.
    run::RunController& c = make({harvest::Millis(0), harvest::Millis(15000)});
    search(c, "k", "1");
    ASSERT_TRUE(pump_until([&] { return server.request_count() == 1; }));
    EXPECT_EQ(c.live_runs(), 1);
    c.end_runs();
    EXPECT_TRUE(pump_until([&] { return c.live_runs() == 0; }, std::chrono::seconds(5)));
}

} // namespace
