// The rules file as Search reads it: a line that is no rule stops Search before anything
// changes; usable rules reach the run.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "support/gbk_literal.h"
#include "window_fixture.h"

using app_test::pump_until;
using test_support::gbk;
namespace seam = app::message_box_seam;

namespace {

// Writes a rules file named 采集规则.txt into the test directory, clicks Search and checks what
// follows. For a rule that cannot be used, prepare_stopped_window first puts the window in the
// stopped state with a keyword and one page. expect_nothing_started then checks that the refused
// Search left the buttons, run state, status text, live runs and server requests as they were,
// while the message box seam records the message shown and answers it. For usable rules, the test
// serves a page the rule matches and waits for the row. The destructor resets the seam so answers
// and counts do not carry into the next test.
class SearchRulesTest : public app_test::WindowTest {
protected:
    ~SearchRulesTest() override { seam::reset(); }

    std::string rules_path() const { return directory.filePath(QStringLiteral(u"采集规则.txt")).toStdString(); }

    void write_rules(std::string_view bytes) {
        // Through Qt: a narrow file name would be read in Windows' ANSI code page.
        QFile file(QString::fromStdString(rules_path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Stopped, with a keyword waiting: what a refused Search must leave as it is.
    void prepare_stopped_window() {
        app::MainWindow& w = window();
        app::set_box_text(w.long_tail_box(), "kw");
        w.pages_box().setText(QStringLiteral("1"));
        click("按钮_停止");
        stopped_status_ = w.status_label().text();
    }

    void expect_nothing_started() {
        app::MainWindow& w = window();
        EXPECT_TRUE(w.search_button().isEnabled());
        EXPECT_FALSE(w.pause_button().isEnabled());
        EXPECT_FALSE(w.stop_button().isEnabled());
        EXPECT_TRUE(w.save_button().isEnabled());
        EXPECT_EQ(w.runs().run_state(), harvest::RunState::stopped);
        EXPECT_EQ(w.status_label().text(), stopped_status_);
        EXPECT_EQ(w.runs().live_runs(), 0);
        EXPECT_EQ(server.request_count(), 0u);
    }

    QString stopped_status_;
};

TEST_F(SearchRulesTest, BadPatternShowsFileLineMessageAndOffsetAndStartsNothing) {
    write_rules("# first rule\n(?<site>a)\n<b>(?<site>x</b>\n");
    prepare_stopped_window();
    // Answers the message the refused Search shows.
    seam::set_next_answer(app::MessageAnswer::ok);
    click("按钮_搜索");
    ASSERT_EQ(seam::shown_count(), 1);
    const app::ShownMessage shown = seam::last_shown();
    EXPECT_EQ(shown.caption, QStringLiteral(u"采集规则有误："));
    EXPECT_EQ(shown.text, QString::fromStdString(rules_path()) +
                              QStringLiteral(u"\n第3行的规则无法使用：missing closing parenthesis\n行内偏移：16"));
    expect_nothing_started();
}

TEST_F(SearchRulesTest, RuleWithoutNamedGroupStartsNothing) {
    // A valid pattern, but its only group has no name.
    write_rules("<span>(.*?)</span>\r\n");
    prepare_stopped_window();
    seam::set_next_answer(app::MessageAnswer::ok);
    click("按钮_搜索");
    ASSERT_EQ(seam::shown_count(), 1);
    EXPECT_EQ(seam::last_shown().text,
              QString::fromStdString(rules_path()) + QStringLiteral(u"\n第1行的规则没有名为 site 或 url 的分组"));
    expect_nothing_started();
}

TEST_F(SearchRulesTest, Utf8RulesReachTheRun) {
    // The rules are written as UTF-8 bytes; the second line's site group captures the host after
    // the text that the served page repeats.
    write_rules("\xEF\xBB\xBF# \xE7\xBD\x91\xE5\x9D\x80\r\n\xE7\xBD\x91\xE5\x9D\x80\xEF\xBC\x9A(?<site>[a-z.]+)\r\n");
    serve([](const std::string&, int) {
        return std::string("<p>\xE7\xBD\x91\xE5\x9D\x80\xEF\xBC\x9A"
                           "found.example.com</p>");
    });
    app::MainWindow& w = window();
    app::set_box_text(w.long_tail_box(), "kw");
    w.pages_box().setText(QStringLiteral("1"));
    click("按钮_搜索");
    EXPECT_EQ(seam::shown_count(), 0);
    ASSERT_TRUE(pump_until([&] { return w.results().rows().size() == 1; }));
    EXPECT_EQ(w.results().rows()[0].site_url, "http://found.example.com/");
    // The row's rule is 2, the file line holding the site rule.
    EXPECT_EQ(w.results().rows()[0].rule, 2);
}

} // namespace
