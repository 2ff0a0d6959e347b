// The run report 运行报告 on the real window: what it says after runs that met every kind
// of page, its tooltip of problems (plain text, however the network spells it), and the
// suggestion requests it counts.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/services/service_hooks.h"
#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/run_report_text.h"
#include "app/window/run_report_view.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"
#include "web/timed_fetch.h"
#include "window_fixture.h"

using app_test::percent_encoded;
using app_test::pump_until;
using app_test::result_page;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::RecordedRequest;
using test_support::Reply;

namespace {

// Drives the real window through runs against the fake search server and a fake suggestion server,
// then reads the 运行报告 line and its tooltip; utf8() turns u8 literals into QString for those
// comparisons. open_window builds the window itself with no row pause, no end wait and a 30 ms
// back-off, so runs end quickly, and points the suggestion service at the fixture's own server.
// search() types keywords, clicks Search, waits for the runs to end and refreshes the report
// before anything is read. The destructor checks that any window's runs ended and that fetch
// workers finish within ten seconds. The last test calls report_line on a bare RunReport to pin
// how the interval and the wait are written.
QString utf8(std::u8string_view text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

class RunReportTest : public app_test::WindowTest {
protected:
    ~RunReportTest() override {
        if (window_) {
            EXPECT_TRUE(runs_ended(*window_));
        }
        EXPECT_TRUE(web::wait_for_fetch_workers(std::chrono::seconds(10)));
    }

    app::MainWindow& open_window() {
        app::AppConfig settings = config();
        settings.suggest_services = {{"baidu", suggestions.url("")}};
        settings.run.settings.row_pause = harvest::Millis(0);
        settings.run.settings.end_wait = harvest::Millis(0);
        // The first and longest back-off are both 30 ms, which fixes the pace a blocked page sets.
        settings.run.settings.first_back_off = harvest::Millis(30);
        settings.run.settings.longest_back_off = harvest::Millis(30);
        window_ = std::make_unique<app::MainWindow>(settings, app::service_hooks([] {}));
        return *window_;
    }

    QLineEdit& report() { return app_test::control<QLineEdit>(*window_, "运行报告"); }

    // Runs a search over `keywords` (GBK, CR LF lines) and waits for its end.
    void search(const std::string& keywords) {
        app::set_box_text(window_->long_tail_box(), keywords);
        window_->search_button().click();
        ASSERT_TRUE(runs_ended(*window_));
        // Refreshed once the run has ended, so the line read next holds the run's final counts.
        window_->run_report().refresh();
    }

    FakeHttpServer suggestions{[](const RecordedRequest&) { return Reply::text("x"); }};
    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(RunReportTest, PlaceAndEmptyUntilTheFirstRequest) {
    app::MainWindow& w = open_window();
    QLineEdit& line = report();
    // The line sits under the form's controls; its bottom, 541 + 20 - 1 = 560, stays inside the
    // 565-pixel-high window.
    EXPECT_EQ(line.geometry(), QRect(8, 541, 765, 20));
    EXPECT_TRUE(line.isReadOnly());
    EXPECT_EQ(line.accessibleName(), utf8(u8"运行报告"));
    EXPECT_LE(line.geometry().bottom(), w.height());
    // The controls of the form keep their places.
    EXPECT_EQ(app_test::control<QWidget>(w, "按钮2").geometry(), QRect(608, 512, 144, 24));
    EXPECT_EQ(w.size(), QSize(781, 565));

    // A run whose pages value is 0 makes no request: the line stays empty.
    w.pages_box().setText(QStringLiteral("0"));
    search("a\r\nb");
    EXPECT_TRUE(line.text().isEmpty());
    EXPECT_TRUE(line.toolTip().isEmpty());
}

TEST_F(RunReportTest, RunThatMetEveryKindOfPage) {
    // One page per keyword; the keyword says what its page is.
    server.set_handler([](const RecordedRequest& request) {
        const std::string word = app_test::word_of(request);
        // Each keyword picks its kind of page: e has two results, z the empty-result marker, b a
        // 403, f a 500, and any other keyword, here <b>x</b>, a page of no known layout.
        if (word == percent_encoded("e"))
            return Reply::text(result_page({"a.com", "b.com"}), "text/html; charset=utf-8");
        if (word == percent_encoded("z"))
            return Reply::text("<div class=\"content_none\"></div>", "text/html; charset=utf-8");
        if (word == percent_encoded("b"))
            return Reply::status(403, "Forbidden");
        if (word == percent_encoded("f"))
            return Reply::status(500, "Internal Server Error");
        return Reply::text("<html>new layout</html>", "text/html; charset=utf-8");
    });
    app::MainWindow& w = open_window();
    w.pages_box().setText(QStringLiteral("1"));
    // Five keywords of one page each, each page of a different kind, so every kind's count is 1,
    // while 新增 is 2 from e's two sites.
    search("e\r\nz\r\n<b>x</b>\r\nb\r\nf");

    // The blocked page set a pace, at most the first back-off of 30 ms: shown as 0.1 s.
    EXPECT_EQ(report().text(), utf8(u8"关键词 5/5 · 页面 5 · 有结果 1 · 无结果 1 · 未识别 1 · 被拦截 1 · 失败 1 · "
                                    u8"新增 2 · 间隔 0.1 秒"));
    // The tooltip is HTML with one entry per <br/> line, and the keyword <b>x</b> appears escaped,
    // so no raw tag reaches it.
    const QString tip = report().toolTip();
    const QStringList lines = tip.split(QStringLiteral("<br/>"));
    ASSERT_EQ(lines.size(), 4) << tip.toStdString();
    // The page format note first, then the problems newest first.
    EXPECT_TRUE(lines[0].contains(utf8(u8"页面格式可能已改变"))) << tip.toStdString();
    // f was the last keyword, so its 500 comes before b's 403 and before the unrecognized page of
    // <b>x</b>.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("HTTP 500"))) << tip.toStdString();
    EXPECT_TRUE(lines[2].contains(utf8(u8"验证页面 HTTP 403"))) << tip.toStdString();
    EXPECT_TRUE(lines[3].contains(utf8(u8"关键词 &lt;b&gt;x&lt;/b&gt;  第1页  页面格式未识别  http://")))
        << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));

    // Rows and status line as ever.
    EXPECT_EQ(w.results().row_count(), 2);
}

TEST_F(RunReportTest, CountsDownWhileARunWaitsAfterABlockedPage) {
    // Every reply is a verification page, which the report counts as 被拦截.
    server.set_handler([](const RecordedRequest&) {
        return Reply::text(reinterpret_cast<const char*>(u8"<title>百度安全验证</title>"), "text/html; charset=utf-8");
    });
    app::MainWindow& w = open_window();
    // The first window only supplies a config with the suggestion service set. It is destroyed
    // before a second is built with a 3 s back-off, long enough to watch the countdown.
    app::AppConfig settings = w.config();
    window_.reset();
    settings.run.settings.first_back_off = harvest::Millis(3000);
    settings.run.settings.longest_back_off = harvest::Millis(3000);
    window_ = std::make_unique<app::MainWindow>(settings, app::service_hooks([] {}));
    // Two pages for k, so after the first page is blocked the run waits before asking for the
    // second.
    window_->pages_box().setText(QStringLiteral("2"));
    app::set_box_text(window_->long_tail_box(), "k");
    window_->search_button().click();
    const QString waiting = utf8(u8" · 等待 3 秒");
    ASSERT_TRUE(pump_until([&] { return report().text().endsWith(waiting); }, std::chrono::seconds(20)))
        << report().text().toStdString();
    // While waiting, no keyword is done yet: 关键词 0/1, with the one page read counted as blocked.
    EXPECT_TRUE(report().text().startsWith(utf8(u8"关键词 0/1 · 页面 1 · 有结果 0 · 无结果 0 · 未识别 0 · 被拦截 1")));
    // Stop ends the wait and, the last page blocked, the run's requests.
    window_->stop_button().click();
    ASSERT_TRUE(runs_ended(*window_));
    window_->run_report().refresh();
    EXPECT_FALSE(report().text().contains(utf8(u8"等待")));
    // One request only: Stop cut the wait short, so the second page was never asked for.
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(RunReportTest, SuggestionRequestsAndTheirFailures) {
    // Requests for bad fail with 503; any other keyword gets one suggestion, x1.
    suggestions.set_handler([](const RecordedRequest& request) {
        if (request.target.starts_with("/su?wd=" + percent_encoded("bad")))
            return Reply::status(503, "Service Unavailable");
        return Reply::text("jQuery110202664442080056231_1410524308400({\"s\":[\"x1\"]});");
    });
    app::MainWindow& w = open_window();
    app::set_box_text(w.main_keyword_box(), "ok\r\nbad");
    // ok and bad each cause one request; only ok's x1 reaches the long-tail box.
    ASSERT_TRUE(
        pump_until([&] { return app::box_text(w.long_tail_box()) == "x1\r\n" && suggestions.request_count() == 2; }));
    ASSERT_TRUE(pump_until([&] {
        // Refreshed on every poll, so each poll reads the current counts.
        w.run_report().refresh();
        return report().text() == utf8(u8"联想 请求 2 · 失败 1");
    }));
    EXPECT_EQ(report().text(), utf8(u8"联想 请求 2 · 失败 1"));
    EXPECT_TRUE(report().toolTip().contains(utf8(u8"关键词 bad  联想  HTTP 503  http://")))
        << report().toolTip().toStdString();

    // After a run the suggestion counts follow the run's.
    w.pages_box().setText(QStringLiteral("1"));
    search("k");
    // After a run, the line shows the run's counts, then " | " and the suggestion counts kept from
    // before the run.
    EXPECT_TRUE(report().text().endsWith(utf8(u8" · 新增 0 | 联想 请求 2 · 失败 1"))) << report().text().toStdString();
}

TEST_F(RunReportTest, APageInALayoutTheEngineDoesNotKnowIsReadWithoutOne) {
    server.set_handler([](const RecordedRequest&) {
        // Three cards, each a heading link to its own site, follow a top bar of two links to the
        // page's own paths.
        std::string page = "<html><body><div class=top><a href=\"/\">Home</a> <a href=\"/more\">More</a></div>";
        for (const char* name : {"a", "b", "c"})
            page += std::string("<div class=card><h2><a href=\"https://") + name + ".example/\">" + name +
                    " &lt;b&gt;x&lt;/b&gt;</a></h2><p>What the page holds, told in a line as long as a snippet.</p></div>";
        return Reply::text(page + "</body></html>", "text/html; charset=utf-8");
    });
    app::MainWindow& w = open_window();
    w.pages_box().setText(QStringLiteral("1"));
    search("k");

    // The page is read by the generic reader: it counts as a result page, 通用 1 notes the fallback,
    // and only the three card links become rows, not the top bar's.
    EXPECT_EQ(report().text(), utf8(u8"关键词 1/1 · 页面 1 · 有结果 1 · 无结果 0 · 未识别 0 · 被拦截 0 · 失败 0 · "
                                    u8"通用 1 · 新增 3"));
    EXPECT_TRUE(report().toolTip().contains(utf8(u8"百度的页面版式未能识别，已按通用方式读取")))
        << report().toolTip().toStdString();
    ASSERT_EQ(w.results().row_count(), 3);
    // The title's &lt;b&gt; entities come out as literal <b> text.
    EXPECT_EQ(test_support::utf8(w.results().row(0).title), "a <b>x</b>");
}

TEST(RunReportLine, IntervalAfterTheRowsInTenthsBelowTenSeconds) {
    struct Case {
        double interval_seconds;
        int wait_seconds;
        std::u8string_view tail; // after " · 新增 3"
    };
    // Below ten seconds the interval is rounded to one decimal: 3.26 gives 3.3 and 9.94 gives 9.9,
    // and any non-zero interval shows at least 0.1, as 0.004 does. From ten on it is whole
    // seconds, so 9.96 gives 10 and 12.4 gives 12. A zero interval adds nothing, and a wait comes
    // after the interval.
    const Case cases[] = {
        {0, 0, u8""},
        {0, 7, u8" · 等待 7 秒"},
        {0.004, 0, u8" · 间隔 0.1 秒"},
        {3.26, 0, u8" · 间隔 3.3 秒"},
        {4, 300, u8" · 间隔 4.0 秒 · 等待 300 秒"},
        {9.94, 0, u8" · 间隔 9.9 秒"},
        {9.96, 0, u8" · 间隔 10 秒"},
        {12.4, 0, u8" · 间隔 12 秒"},
        {300, 0, u8" · 间隔 300 秒"},
    };
    for (const Case& c : cases) {
        harvest::RunReport run;
        run.rows = 3;
        run.interval_seconds = c.interval_seconds;
        run.wait_seconds = c.wait_seconds;
        // The second argument is empty; only the text after the rows count is compared.
        const std::string line = app::report_line(&run, {});
        const std::string rows = gbk(u8" · 新增 3");
        const std::size_t at = line.find(rows);
        ASSERT_NE(at, std::string::npos) << c.interval_seconds;
        EXPECT_EQ(test_support::utf8(line.substr(at + rows.size())), test_support::utf8(gbk(c.tail)))
            << c.interval_seconds;
    }
}

} // namespace
