#include "app/run_control.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>

#include "app/application.h"
#include "app/box_text.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/progress_bar.h"
#include "platform/event_pump.h"
#include "platform/named_semaphore.h"
#include "support/gbk_literal.h"
#include "window_fixture.h"

using app_test::pump_until;
using app_test::result_page;
using test_support::gbk;

namespace {

using Request = std::pair<std::string, int>; // encoded keyword, page offset

struct Buttons {
    bool search, pause, stop, save;
    bool operator==(const Buttons&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << "search " << b.search << " pause " << b.pause << " stop " << b.stop << " save " << b.save;
}

class RunControlTest : public app_test::WindowTest {
protected:
    Buttons buttons() {
        app::MainWindow& w = window();
        return {w.search_button().isEnabled(), w.pause_button().isEnabled(), w.stop_button().isEnabled(),
                w.save_button().isEnabled()};
    }

    std::string status() { return app::qstring_to_gbk(window().status_label().text()); }

    std::vector<Request> requests() const {
        std::vector<Request> out;
        for (const auto& request : server.requests())
            out.emplace_back(app_test::word_of(request), app_test::offset_of(request));
        return out;
    }

    void start(app::MainWindow& w, const std::string& long_tail, const char* page_count, const char* threads = "") {
        app::set_box_text(w.long_tail_box(), long_tail);
        w.pages_box().setText(page_count);
        w.thread_count_box().setText(threads);
        w.search_button().click();
    }
};

TEST_F(RunControlTest, CommandsSetButtonsRunStateAndStatusText) {
    struct Step {
        const char* button;
        Buttons after;
        int run_state;
        std::string status;
    };
    const std::string paused_empty = gbk(u8"搜索已暂停 当前共有个网址");
    const std::string stopped_empty = gbk(u8"搜索已停止， 当前共有个网址");
    const Step steps[] = {
        // Search on an empty long-tail list sets the buttons and starts nothing.
        {"按钮_搜索", {false, true, true, false}, 0, ""},
        {"按钮_暂停", {true, false, true, true}, 1, paused_empty},
        {"按钮_停止", {true, false, false, true}, 2, stopped_empty},
        // Only a Search that starts a run sets the run state back to running.
        {"按钮_搜索", {false, true, true, false}, 2, stopped_empty},
        {"按钮_停止", {true, false, false, true}, 2, stopped_empty},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        click(step.button);
        EXPECT_EQ(buttons(), step.after);
        EXPECT_EQ(window().state().run_state.load(), step.run_state);
        EXPECT_EQ(status(), step.status);
    }
    window().state().result_count.set("12");
    click("按钮_搜索");
    click("按钮_暂停");
    EXPECT_EQ(status(), gbk(u8"搜索已暂停 当前共有12个网址"));
    click("按钮_停止");
    EXPECT_EQ(status(), gbk(u8"搜索已停止， 当前共有12个网址"));
    EXPECT_EQ(window().state().live_dispatchers.load(), 0);
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(RunControlTest, RunRequestsEveryKeywordInOrderAndAddsRowsInOneStep) {
    serve([](const std::string& word, int offset) {
        return word == "%E7%94%B2" && offset == 0 ? result_page({"s1.example", "s2.example"}, "T") : result_page({});
    });
    app::MainWindow& w = window();
    // A blank line is an empty keyword; the final CR LF adds none.
    start(w, gbk(u8"甲\r\n\r\nb\r\n"), "2");
    EXPECT_EQ(buttons(), (Buttons{false, true, true, false}));
    ASSERT_TRUE(runs_ended(w));

    const std::vector<Request> expected = {{"%E7%94%B2", 0}, {"%E7%94%B2", 10}, {"", 0},
                                           {"", 10},         {"%62", 0},        {"%62", 10}};
    EXPECT_EQ(requests(), expected);
    ASSERT_EQ(w.results().row_count(), 2);
    EXPECT_EQ(w.results().row(0).index_text, "0");
    EXPECT_EQ(w.results().row(0).site_url, "http://s1.example/");
    EXPECT_EQ(w.results().row(0).title, "T");
    EXPECT_EQ(w.results().row(1).index_text, "1");
    EXPECT_EQ(w.results().row(1).site_url, "http://s2.example/");
    EXPECT_EQ(w.state().result_count.get(), "2");
    EXPECT_EQ(status(), gbk(u8"搜索开始， 已搜索到：2个网址"));
    EXPECT_EQ(w.progress_bar().maximum_value(), 2);
    // A run that ends by itself leaves the buttons as Search set them.
    EXPECT_EQ(buttons(), (Buttons{false, true, true, false}));
    // The run let go of nothing it did not open: no semaphore without a thread count.
    EXPECT_EQ(platform::NamedSemaphore::open("work", 0, 0), nullptr);
}

TEST_F(RunControlTest, PagesAreReadBeforeEachKeywordTheOtherBoxesOnceAtTheStart) {
    app::MainWindow& w = window();
    std::atomic<bool> changed{false};
    serve([&](const std::string&, int) {
        if (!changed.exchange(true)) {
            // Typed while the first page is being answered.
            platform::run_on_ui_thread([&w] {
                w.pages_box().setText("1");
                app::set_box_text(w.long_tail_box(), "zz");
                w.thread_count_box().setText("1");
            });
        }
        return result_page({});
    });
    start(w, "k1\r\nk2", "2");
    ASSERT_TRUE(runs_ended(w));
    const std::vector<Request> expected = {{"%6B%31", 0}, {"%6B%31", 10}, {"%6B%32", 0}};
    EXPECT_EQ(requests(), expected);
}

TEST_F(RunControlTest, BadPageCountsRequestNothingOrTheTruncatedNumber) {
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
    // One window per case, all running at once: each has a session of its own.
    std::vector<app::MainWindow*> windows;
    for (const Case& c : cases) {
        windows.push_back(&make_window());
        start(*windows.back(), c.keyword, c.pages);
    }
    for (app::MainWindow* w : windows)
        ASSERT_TRUE(runs_ended(*w));
    const std::vector<Request> made = requests();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pages \"") + c.pages + "\"");
        std::vector<Request> of_case;
        for (const Request& request : made) {
            if (request.first == app_test::percent_encoded(c.keyword))
                of_case.push_back(request);
        }
        EXPECT_EQ(of_case, c.requested);
    }
}

TEST_F(RunControlTest, ThreadCountSizesTheSharedSemaphoreAndBadCountsGiveNone) {
    struct Case {
        const char* threads;
        int free_slots_while_harvesting; // -1: no semaphore
    };
    const Case cases[] = {{"", -1}, {"-3", -1}, {"3.7", 2}, {"99999999999", INT_MAX - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("threads \"") + c.threads + "\"");
        std::atomic<int> seen{-2};
        serve([&](const std::string&, int) {
            const auto semaphore = platform::NamedSemaphore::open("work", 0, 0);
            seen = semaphore ? semaphore->available() : -1;
            return result_page({});
        });
        start(window(), "k", "1", c.threads);
        ASSERT_TRUE(runs_ended(window()));
        EXPECT_EQ(seen.load(), c.free_slots_while_harvesting);
        // Closed at the end of the run: the name is free again.
        EXPECT_EQ(platform::NamedSemaphore::open("work", 0, 0), nullptr);
        click("按钮_停止");
    }
}

TEST_F(RunControlTest, StopDuringARunAddsNoMoreRowsButRequestsEveryPage) {
    serve([](const std::string& word, int offset) {
        return result_page(
            {word + std::to_string(offset) + ".a.example", word + std::to_string(offset) + ".b.example"});
    });
    app::MainWindow& w = window();
    start(w, "k1\r\nk2", "2");
    // The worker waits a second after each row: time enough to press Stop.
    ASSERT_TRUE(pump_until([&] { return w.results().row_count() == 1; }));
    click("按钮_停止");
    EXPECT_EQ(status(), gbk(u8"搜索已停止， 当前共有1个网址"));
    ASSERT_TRUE(runs_ended(w));
    EXPECT_EQ(w.results().row_count(), 1);
    EXPECT_EQ(requests().size(), 4u);
    EXPECT_EQ(buttons(), (Buttons{true, false, false, true}));
}

TEST_F(RunControlTest, SecondSearchBesideARunningDispatcherSharesLockAndSemaphore) {
    for (const char* threads : {"1", ""}) {
        SCOPED_TRACE(std::string("threads \"") + threads + "\"");
        std::atomic<int> active{0};
        std::atomic<int> most_active{0};
        serve([&](const std::string&, int) {
            const int now = ++active;
            int most = most_active.load();
            while (now > most && !most_active.compare_exchange_weak(most, now)) {
            }
            // A slow service, so that two workers would overlap if nothing kept them apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --active;
            return result_page({});
        });
        const std::size_t before = server.request_count();
        app::MainWindow& w = window();
        start(w, "k1\r\nk2", "1", threads);
        ASSERT_TRUE(pump_until([&] { return server.request_count() > before; }));
        click("按钮_暂停");
        click("按钮_搜索");
        EXPECT_EQ(w.state().live_dispatchers.load(), 2);
        ASSERT_TRUE(runs_ended(w));
        EXPECT_EQ(most_active.load(), 1);
        EXPECT_EQ(server.request_count() - before, 4u);
        click("按钮_停止");
    }
}

TEST_F(RunControlTest, TenThousandKeywordsWithGbkAndBlankLinesRunThrough) {
    std::string long_tail;
    for (int i = 0; i < 10000; ++i)
        long_tail += i % 100 == 0 ? std::string() : gbk(u8"长尾词") + std::to_string(i) + "\r\n";
    app::MainWindow& w = window();
    start(w, long_tail, "0");
    ASSERT_TRUE(runs_ended(w));
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(buttons(), (Buttons{false, true, true, false}));
}

TEST_F(RunControlTest, RunWhoseWindowIsDestroyedEndsWithoutTouchingIt) {
    serve(
        [](const std::string& word, int offset) { return result_page({word + std::to_string(offset) + ".example"}); });
    auto w = std::make_unique<app::MainWindow>(config());
    const std::shared_ptr<app::SessionState> state = w->shared_state();
    start(*w, "k1\r\nk2\r\nk3", "2");
    ASSERT_TRUE(pump_until([&] { return w->results().row_count() == 1; }));
    w.reset();
    // The worker finishes its keyword, the dispatcher finds no window and ends.
    ASSERT_TRUE(pump_until([&] { return state->live_dispatchers.load() == 0; }));
    EXPECT_LE(server.request_count(), 2u);
}

TEST_F(RunControlTest, ClosingTheWindowDuringARunEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            app_test::end_child_if_hung();
            serve([](const std::string& word, int offset) {
                return result_page({word + std::to_string(offset) + ".example", word + "x.example"});
            });
            app::MainWindow& w = window();
            start(w, "k1\r\nk2\r\nk3", "3");
            pump_until([&] { return w.results().row_count() == 1; });
            app::message_box_seam::set_next_answer(app::MessageAnswer::no); // the unsaved-rows question
            QTimer::singleShot(0, &w, [&w] { w.close(); });
            app::run_until_closed(w);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
