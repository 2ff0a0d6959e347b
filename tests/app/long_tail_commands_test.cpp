// The long-tail box's context menu on the real window: its entries, 继续扩展 and 字母扩展
// against a loopback suggestion service, 停止扩展, and what the run report says.

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/services/long_tail_commands.h"
#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/run_report_view.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "support/gbk_literal.h"
#include "web/timed_fetch.h"
#include "window_fixture.h"

using app_test::percent_encoded;
using app_test::pump_until;
using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;
using namespace std::chrono_literals;

namespace {

// Builds a QString from a UTF-8 literal with its length passed explicitly, since a u8string_view
// need not end in a terminator; menu texts and report lines are compared through it.
QString utf8(std::u8string_view text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Wraps a comma-separated list of quoted suggestions in the callback-wrapped reply body the
// suggestion client reads; an empty list gives a reply with no suggestions.
std::string jsonp(std::string_view list) {
    return "jQuery110202664442080056231_1410524308400({q:\"x\",p:false,\"s\":[" + std::string(list) + "]});";
}

// The wd value of a suggestion request.
std::string wd_of(const RecordedRequest& request) {
    // Takes the value from index 7 of the target, past a seven-character prefix, up to the first
    // '&' or the end: with '&' at index 10 the value is the three characters at 7 to 9. The value
    // is still percent-encoded, so tests compare it with percent_encoded.
    const auto end = request.target.find('&');
    return request.target.substr(7, end == std::string::npos ? std::string::npos : end - 7);
}

// A menu's entries by their texts, a separator as "|".
QStringList entries(const QMenu& menu) {
    // Comparing lists built this way checks the order and the separators as well as the texts.
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Returns the first action whose text equals the literal, or nullptr; tests that call a member on
// the result rely on the entry being there.
QAction* entry(const QMenu& menu, std::u8string_view text) {
    for (QAction* action : menu.actions())
        if (action->text() == utf8(text))
            return action;
    return nullptr;
}

// Each test sets the server's handler before open_window, so the handler is in place before the
// window can send any request.
class LongTailCommandsTest : public app_test::WindowTest {
protected:
    // Dropping the window first ends any command still waiting on an unanswered request; only then
    // can the fetch workers finish, and a wait past 10 s fails the test.
    ~LongTailCommandsTest() override {
        window_.reset();
        EXPECT_TRUE(web::wait_for_fetch_workers(10s));
    }

    app::MainWindow& open_window() {
        // Sends the only suggestion service to the test server, and zeroes the search run's row
        // pause and end wait so runs end without idle time.
        app::AppConfig settings = config();
        settings.suggest_services = {{"baidu", suggestions.url("")}};
        settings.expansion_pace = {1ms, 5};
        settings.run.settings.row_pause = harvest::Millis(0);
        settings.run.settings.end_wait = harvest::Millis(0);
        window_ = std::make_unique<app::MainWindow>(settings);
        return *window_;
    }

    // Each call builds a new menu owned by the caller, so it reflects the boxes and the running
    // command at that moment.
    std::unique_ptr<QMenu> menu() { return window_->long_tail_commands().context_menu(); }

    // Triggers a menu entry as a click on it would.
    void choose(std::u8string_view text) {
        // The menu lives until the helper returns; a failed assertion lists the entries it had and
        // ends only this helper, not the calling test.
        const std::unique_ptr<QMenu> shown = menu();
        QAction* action = entry(*shown, text);
        ASSERT_TRUE(action) << entries(*shown).join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    bool command_ended() {
        // Processes events for up to 20 s until no command runs; false means one was still
        // running.
        return pump_until([this] { return !window_->long_tail_commands().running(); }, 20s);
    }

    QString report() {
        window_->run_report().refresh();
        return window_->run_report().text();
    }

    // The default handler answers every request with no suggestions; tests swap it with
    // set_handler before opening the window.
    FakeHttpServer suggestions{[](const RecordedRequest&) { return Reply::text(jsonp("")); }};
    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(LongTailCommandsTest, MenuHoldsTheEditCommandsThenTheExpansionCommands) {
    app::MainWindow& w = open_window();
    const std::unique_ptr<QMenu> standard(w.long_tail_box().createStandardContextMenu());
    // With the custom policy the window, not Qt's built-in handler, shows the menu that
    // context_menu builds.
    EXPECT_EQ(w.long_tail_box().contextMenuPolicy(), Qt::CustomContextMenu);

    struct Case {
        std::string long_tail;
        std::string main;
        bool further;
        bool letters;
    };
    // 继续扩展 needs text in the long-tail box and 字母扩展 text in the main keyword box; the last case
    // has both, with line ends.
    const std::vector<Case> cases = {
        {"", "", false, false},
        {"k", "", true, false},
        {"", "m", false, true},
        {"k\r\n", "m\r\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.long_tail + " / " + c.main);
        app::set_box_text(w.long_tail_box(), c.long_tail);
        app::set_box_text(w.main_keyword_box(), c.main);
        const std::unique_ptr<QMenu> shown = menu();
        // The standard edit menu is the expected prefix; a separator and both commands follow it
        // whether or not they are enabled.
        EXPECT_EQ(entries(*shown), entries(*standard)
                                       << QStringLiteral("|") << utf8(u8"继续扩展") << utf8(u8"字母扩展"));
        EXPECT_EQ(entry(*shown, u8"继续扩展")->isEnabled(), c.further);
        EXPECT_EQ(entry(*shown, u8"字母扩展")->isEnabled(), c.letters);
    }
    // Building menus asks the service nothing.
    EXPECT_EQ(suggestions.request_count(), 0u);
}

TEST_F(LongTailCommandsTest, FurtherExpansionAppendsWhatTheBoxLacksInTheOrderItCame) {
    // The reply for a repeats a1 and holds " b ", spaces around a word the box already has; the
    // reply for b holds markup and a2, which a's reply already added.
    suggestions.set_handler([](const RecordedRequest& request) {
        if (wd_of(request) == percent_encoded("a"))
            return Reply::text(jsonp(R"("a1"," b ","a2","a1")"));
        if (wd_of(request) == percent_encoded("b"))
            return Reply::text(jsonp(R"("<b>x</b>","a2","b1")"));
        return Reply::text(jsonp(""));
    });
    app::MainWindow& w = open_window();
    // The last line has no line end; the caret and a selection sit in the first line.
    app::set_box_text(w.long_tail_box(), "a\r\nb\r\na");
    // Selecting the first character gives anchor 0 and position 1, checked afterwards to show the
    // appends left the selection alone.
    QTextCursor caret = w.long_tail_box().textCursor();
    caret.setPosition(0);
    caret.setPosition(1, QTextCursor::KeepAnchor);
    w.long_tail_box().setTextCursor(caret);

    choose(u8"继续扩展");
    ASSERT_TRUE(command_ended());

    EXPECT_EQ(wd_of(suggestions.requests().at(0)), percent_encoded("a"));
    EXPECT_EQ(wd_of(suggestions.requests().at(1)), percent_encoded("b"));
    EXPECT_EQ(suggestions.request_count(), 2u); // the repeated line is asked once
    // Trace: the last line gets its CR LF, a's reply adds a1 and a2 while " b " and the second a1
    // add nothing, then b's reply adds <b>x</b> as plain text and b1, skipping a2.
    EXPECT_EQ(app::box_text(w.long_tail_box()), "a\r\nb\r\na\r\na1\r\na2\r\n<b>x</b>\r\nb1\r\n");
    EXPECT_EQ(w.long_tail_box().textCursor().anchor(), 0);
    EXPECT_EQ(w.long_tail_box().textCursor().position(), 1);
    EXPECT_EQ(report(), utf8(u8"联想 请求 2 · 失败 0"));
}

TEST_F(LongTailCommandsTest, LetterExpansionAsksEveryMainKeywordWithEachLetterAndDigit) {
    suggestions.set_handler([](const RecordedRequest& request) {
        // percent_encoded writes every byte as %XX, as the expected values show, so the last two
        // characters are the hex of the appended letter: 'a' gives "61" and the reply "s61".
        return Reply::text(jsonp("\"s" + wd_of(request).substr(wd_of(request).size() - 2) + "\""));
    });
    app::MainWindow& w = open_window();
    const std::string keyword = test_support::gbk(u8"手机");
    // The same keyword twice, as GBK in the box; the requests carry its UTF-8 bytes.
    app::set_box_text(w.main_keyword_box(), keyword + "\r\n" + keyword);

    choose(u8"字母扩展");
    ASSERT_TRUE(command_ended());

    std::vector<std::string> asked;
    for (const RecordedRequest& request : suggestions.requests())
        asked.push_back(wd_of(request));
    std::vector<std::string> expected;
    // The two equal keywords make one pass of 36 requests: a to z, then 0 to 9, in that order.
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789"))
        expected.push_back(percent_encoded(test_support::utf8_bytes(u8"手机") + c));
    EXPECT_EQ(asked, expected);
    // Each answer brought one new line, the hex digits of its letter's byte.
    const std::string text = app::box_text(w.long_tail_box());
    EXPECT_TRUE(text.starts_with("s61\r\ns62\r\n")) << text;
    EXPECT_TRUE(text.ends_with("s39\r\n")) << text;
    // The main keyword box is only read.
    EXPECT_EQ(app::box_text(w.main_keyword_box()), keyword + "\r\n" + keyword);
    EXPECT_EQ(report(), utf8(u8"联想 请求 36 · 失败 0"));
}

TEST_F(LongTailCommandsTest, StopTakesTheCommandsPlaceAndEndsItAfterTheRequestUnderWay) {
    // The first request is answered; the second one never is and waits for its limit.
    suggestions.set_handler([asked = std::make_shared<std::atomic<int>>(0)](const RecordedRequest&) {
        if ((*asked)++ == 0)
            return Reply::text(jsonp(R"("first")"));
        return Reply::never_answer();
    });
    // Shortens the request limit to 1.5 s, so the unanswered second request fails soon after the
    // stop.
    const test_support::ShortTimeLimit limit(1500ms);
    app::MainWindow& w = open_window();
    app::set_box_text(w.main_keyword_box(), "k");
    choose(u8"字母扩展");
    ASSERT_TRUE(suggestions.wait_for_request(1));
    ASSERT_TRUE(pump_until([&] { return app::box_text(w.long_tail_box()) == "first\r\n"; }, 10s));

    // While running, the report adds the progress: one of the 36 letters done.
    EXPECT_TRUE(report().endsWith(utf8(u8"联想 请求 1 · 失败 0 · 扩展 1/36"))) << report().toStdString();
    {
        const std::unique_ptr<QMenu> shown = menu();
        // While a command runs, the part after the last separator holds only 停止扩展, in place of the
        // two commands.
        EXPECT_EQ(entries(*shown).mid(entries(*shown).lastIndexOf(QStringLiteral("|"))),
                  (QStringList{QStringLiteral("|"), utf8(u8"停止扩展")}));
    }
    choose(u8"停止扩展");
    // A new menu shows the entry disabled at once, yet the command runs on until its request under
    // way ends.
    EXPECT_FALSE(entry(*menu(), u8"停止扩展")->isEnabled()); // asked once; the request under way ends it
    ASSERT_TRUE(command_ended());

    EXPECT_EQ(suggestions.request_count(), 2u);
    // The request under way ended unanswered and is the one failure.
    EXPECT_EQ(report(), utf8(u8"联想 请求 2 · 失败 1"));
    const std::unique_ptr<QMenu> shown = menu();
    EXPECT_TRUE(entry(*shown, u8"字母扩展"));
    EXPECT_FALSE(entry(*shown, u8"停止扩展"));
}

TEST_F(LongTailCommandsTest, FailingServiceEndsTheCommandAfterFiveFailuresInARow) {
    // Every request gets HTTP 503.
    suggestions.set_handler([](const RecordedRequest&) { return Reply::status(503, "Service Unavailable"); });
    app::MainWindow& w = open_window();
    app::set_box_text(w.long_tail_box(), "k1\r\nk2\r\nk3\r\nk4\r\nk5\r\nk6\r\nk7");
    choose(u8"继续扩展");
    ASSERT_TRUE(command_ended());
    // Seven lines, but the fifth failure in a row ends the command, so k6 and k7 are never asked.
    EXPECT_EQ(suggestions.request_count(), 5u);
    EXPECT_EQ(report(), utf8(u8"联想 请求 5 · 失败 5"));
    EXPECT_TRUE(w.run_report().toolTip().contains(QStringLiteral("HTTP 503")));
    // Nothing is appended, not even a CR LF after k7.
    EXPECT_EQ(app::box_text(w.long_tail_box()), "k1\r\nk2\r\nk3\r\nk4\r\nk5\r\nk6\r\nk7");
}

TEST_F(LongTailCommandsTest, RunsBesideASearchAndEndsWithTheWindow) {
    // Each search word's page holds one result.
    serve([](const std::string& word, int) { return app_test::result_page({word + ".example"}); });
    // Three answers come back, then every later request waits for ever.
    suggestions.set_handler([asked = std::make_shared<std::atomic<int>>(0)](const RecordedRequest&) {
        const int index = (*asked)++;
        if (index < 3)
            return Reply::text(jsonp("\"s" + std::to_string(index) + "\""));
        return Reply::never_answer();
    });
    app::MainWindow& w = open_window();
    w.pages_box().setText(QStringLiteral("1"));
    app::set_box_text(w.long_tail_box(), "k1\r\nk2\r\nk3\r\nk4");
    choose(u8"继续扩展");
    w.search_button().click();
    // The search run ends while the expansion still waits on its fourth request.
    ASSERT_TRUE(runs_ended(w));
    ASSERT_TRUE(suggestions.wait_for_request(3));
    // Four rows, one per page served for the four lines the box held when the search began.
    EXPECT_EQ(w.results().row_count(), 4);
    EXPECT_TRUE(pump_until([&] { return app::box_text(w.long_tail_box()).ends_with("s2\r\n"); }, 10s));
    // The fourth request waits for its 60 s limit: closing the window ends it.
    EXPECT_TRUE(w.long_tail_commands().running());
    window_.reset();
    EXPECT_TRUE(web::wait_for_fetch_workers(10s));
}

} // namespace
