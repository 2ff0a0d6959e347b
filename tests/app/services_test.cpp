// Keyword expansion and the version check as the real window runs them.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "app/services/service_hooks.h"
#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "opened_urls.h"
#include "platform/file_io.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"
#include "text/gbk.h"
#include "web/timed_fetch.h"
#include "window_fixture.h"

using app_test::pump_until;
using app_test::result_page;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::RecordedRequest;
using test_support::Reply;

namespace {

// Runs keyword expansion and the version check in a real window against two fake servers, one for
// suggestions and one for the published version text. jsonp wraps a list in the callback-style
// reply the suggestion service gives, and wd_of takes the wd value, the keyword as sent, back out
// of a request target. The fixture points the window at both servers and passes service hooks
// whose callback counts program_ends. open_window_taking_input also waits for the version check to
// answer, since before that the window takes no input. The destructor checks that runs ended and
// fetch workers finish within ten seconds, then resets the message box seam.
std::string jsonp(std::string_view list) {
    return "jQuery110202664442080056231_1410524308400({q:\"x\",p:false,\"s\":[" + std::string(list) + "]});";
}

// The wd value of a suggestion request.
std::string wd_of(const RecordedRequest& request) {
    // The value starts at index 7, right after /su?wd=, and runs to the first & or the end:
    // /su?wd=%61%62 gives %61%62.
    const auto end = request.target.find('&');
    return request.target.substr(7, end == std::string::npos ? std::string::npos : end - 7);
}

class ServicesTest : public app_test::WindowTest {
protected:
    ~ServicesTest() override {
        if (window_) {
            EXPECT_TRUE(runs_ended(*window_));
        }
        EXPECT_TRUE(web::wait_for_fetch_workers(std::chrono::seconds(10)));
        app::message_box_seam::reset();
    }

    app::MainWindow& open_window() {
        app::AppConfig settings = config();
        settings.suggest_services = {{"baidu", suggestions.url("")}};
        settings.version_url = versions.url("/soft/version.txt");
        window_ = std::make_unique<app::MainWindow>(settings, app::service_hooks([this] { ++program_ends; }));
        return *window_;
    }
    // The window once its version check has answered.
    app::MainWindow& open_window_taking_input() {
        open_window();
        EXPECT_TRUE(pump_until([&] { return window_->takes_input(); }));
        return *window_;
    }

    QLabel& latest_label() { return window_->latest_version_label(); }
    void press(const char* name) { app_test::control<QAbstractButton>(*window_, name).click(); }

    FakeHttpServer suggestions{[](const RecordedRequest&) { return Reply::text(jsonp("")); }};
    FakeHttpServer versions{[](const RecordedRequest&) { return Reply::text("1.0", "text/plain"); }};
    int program_ends = 0;
    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(ServicesTest, VersionCheckOutcomes) {
    struct Case {
        const char* published;
        std::optional<app::MessageAnswer> answer;
        bool prompt_shown;
        bool label_enabled;
        bool home_opened;
    };
    // The published text is compared exactly: 1.0 asks nothing, while 1.0 with a newline counts as
    // different. Answering no disables the label; answering yes opens the home page and calls the
    // hook once.
    const Case cases[] = {
        {"1.0", std::nullopt, false, true, false},
        {"1.1", app::MessageAnswer::no, true, false, false},
        {"1.0\n", app::MessageAnswer::no, true, false, false}, // nothing is trimmed
        {"1.1", app::MessageAnswer::yes, true, true, true},
        {"", std::nullopt, false, true, false}, // a check that could not run asks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published);
        app::message_box_seam::reset();
        program_ends = 0;
        // Copied so the handler owns its text.
        const std::string published = c.published;
        versions.set_handler([published](const RecordedRequest&) { return Reply::text(published, "text/plain"); });
        if (c.answer)
            app::message_box_seam::set_next_answer(*c.answer);
        // Records the URLs the window opens during this case only.
        app_test::OpenedUrls opened;
        open_window_taking_input();

        EXPECT_EQ(app::message_box_seam::shown_count(), c.prompt_shown ? 1 : 0);
        if (c.prompt_shown) {
            const app::ShownMessage box = app::message_box_seam::last_shown();
            EXPECT_TRUE(box.yes_no);
            EXPECT_EQ(box.caption, QStringLiteral(u"温馨提示："));
            EXPECT_EQ(box.text, QStringLiteral(u"已检测到最新版本，当前版本不可用，是否更新"));
        }
        // The label shows the published text as given, whether or not a prompt appeared.
        EXPECT_EQ(latest_label().text(), QString::fromUtf8(published.c_str()));
        EXPECT_EQ(latest_label().isEnabled(), c.label_enabled);
        EXPECT_EQ(opened.urls, c.home_opened ? QStringList{QStringLiteral("http://home.example/")} : QStringList{});
        EXPECT_EQ(program_ends, c.home_opened ? 1 : 0);
        // Every outcome leaves the version timer stopped with a zero interval.
        EXPECT_EQ(window_->version_timer().interval(), 0);
        EXPECT_FALSE(window_->version_timer().isActive());
    }
}

// A site that publishes no version file answers 404 with a page; a build without a
// version address asks no one. Either way the window shows no version and asks nothing.
TEST_F(ServicesTest, VersionCheckWithoutAVersionTextAsksNothing) {
    versions.set_handler([](const RecordedRequest&) {
        return Reply::status(404, "Not Found", {{"Content-Type", "text/html"}}, "<html>1.1 Not Found</html>");
    });
    for (const bool address : {true, false}) {
        SCOPED_TRACE(address ? "404 with an HTML body" : "empty address");
        app::message_box_seam::reset();
        const std::size_t before = versions.request_count();
        app::AppConfig settings = config();
        settings.suggest_services = {{"baidu", suggestions.url("")}};
        // With an empty address no request is made at all, as the count taken before shows.
        settings.version_url = address ? versions.url("/soft/version.txt") : "";
        window_ = std::make_unique<app::MainWindow>(settings, app::service_hooks([this] { ++program_ends; }));
        ASSERT_TRUE(pump_until([&] { return window_->takes_input(); }));
        EXPECT_EQ(versions.request_count() - before, address ? 1u : 0u);
        EXPECT_EQ(app::message_box_seam::shown_count(), 0);
        // The 404 body contains 1.1 but is not taken as a version: the label stays empty and
        // enabled.
        EXPECT_EQ(latest_label().text(), QString());
        EXPECT_TRUE(latest_label().isEnabled());
        EXPECT_EQ(program_ends, 0);
        EXPECT_FALSE(window_->version_timer().isActive());
    }
}

TEST_F(ServicesTest, PublishedVersionIsShownAsPlainText) {
    versions.set_handler([](const RecordedRequest&) { return Reply::text("<b>2.0</b>", "text/html"); });
    // <b>2.0</b> differs from 1.0, so the prompt appears and is answered no.
    app::message_box_seam::set_next_answer(app::MessageAnswer::no);
    open_window_taking_input();
    // Plain-text format keeps the tags visible instead of rendering them.
    EXPECT_EQ(latest_label().textFormat(), Qt::PlainText);
    EXPECT_EQ(latest_label().text(), QStringLiteral("<b>2.0</b>"));
}

TEST_F(ServicesTest, TypingExpandsEveryPrefixInOrder) {
    // Slow answers: the later keystrokes arrive while the first request is still waiting,
    // and wait their turn.
    suggestions.set_handler([](const RecordedRequest& request) {
        Reply reply = Reply::text(jsonp("\"" + wd_of(request) + "-s\""));
        // 300 ms per reply keeps the first request pending while b and c are typed.
        reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    app::MainWindow& w = open_window_taking_input();
    QPlainTextEdit& box = w.main_keyword_box();
    box.setFocus();
    for (char c : std::string("abc")) {
        const QString key(QChar::fromLatin1(c));
        // Key events are posted, not sent, so all three keystrokes queue and reach the box through
        // the event loop; Key_A plus the letter's distance from a gives its key code.
        QCoreApplication::postEvent(&box, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, key));
        QCoreApplication::postEvent(&box,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, key));
    }
    ASSERT_TRUE(pump_until([&] { return text::split(app::box_text(w.long_tail_box()), "\r\n").size() == 3; }));

    std::vector<std::string> words;
    for (const RecordedRequest& request : suggestions.requests())
        words.push_back(wd_of(request));
    // One request per prefix, in typing order, and each reply's suggestion appended as a line in
    // the same order.
    EXPECT_EQ(words, (std::vector<std::string>{"%61", "%61%62", "%61%62%63"}));
    EXPECT_EQ(app::box_text(w.long_tail_box()), "%61-s\r\n%61%62-s\r\n%61%62%63-s\r\n");
    EXPECT_EQ(app::box_text(box), "abc");
}

// While an expansion waits on a service that never answers, the window's handlers run as
// ever, none inside another: a second change is queued behind the first, Save saves, and
// closing the window ends the wait at once.
TEST_F(ServicesTest, ASilentSuggestionServiceHoldsNothingUp) {
    std::atomic<int> asked{0};
    suggestions.set_handler([&](const RecordedRequest& request) {
        // asked counts every request the service receives; it is bumped on the server's side,
        // hence atomic.
        ++asked;
        if (wd_of(request) == "%61")
            return Reply::never_answer();
        return Reply::text(jsonp(R"("b-s")"));
    });
    app::MainWindow& w = open_window_taking_input();
    app::set_box_text(w.main_keyword_box(), "a");
    ASSERT_TRUE(pump_until([&] { return asked == 1; }));
    app::set_box_text(w.main_keyword_box(), "b"); // waits behind "a"
    // A row added by hand so Save has something to write.
    w.results().append_row({"0", "http://saved.example/", "T"});
    app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
    press("按钮_保存");
    EXPECT_EQ(w.results().row_count(), 0);
    // Save wrote the row's URL followed by CR LF and cleared the list while the expansion was
    // still waiting.
    EXPECT_EQ(platform::read_file(directory.path().toStdString() + "/" + gbk(u8"搜索结果2.txt")).value_or("missing"),
              "http://saved.example/\r\n");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app::box_text(w.long_tail_box()), "");

    const auto closing = std::chrono::steady_clock::now();
    // close returns true, and the wait on the silent request ends; the 5 s bound shows it was not
    // waited out.
    EXPECT_TRUE(w.close());
    window_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
    EXPECT_EQ(asked, 1); // "b" never went out
}

// Until the version service answers, the window is shown and paints but a click or a
// key reaches none of its controls; once it answers, they do.
TEST_F(ServicesTest, WindowPaintsButTakesNoInputUntilTheVersionCheckAnswers) {
    // Shared with the server, which outlives the test's own variables.
    const auto answer = std::make_shared<std::atomic<bool>>(false);
    const auto asked = std::make_shared<std::atomic<bool>>(false);
    versions.set_handler([answer, asked](const RecordedRequest&) {
        *asked = true;
        // The handler gives up after 20 s, so the server's thread cannot wait forever if the test
        // ends first.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*answer && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::text("1.0", "text/plain");
    });
    app::MainWindow& w = open_window();
    w.show();
    ASSERT_TRUE(pump_until([&] { return asked->load(); }));
    EXPECT_FALSE(w.takes_input());
    const QImage painted = w.grab().toImage();
    // The window is painted at the full form size, scaled by the device pixel ratio.
    EXPECT_EQ(painted.size(), QSize(781, 565) * w.devicePixelRatio());

    QPlainTextEdit& box = w.long_tail_box();
    const auto type_x = [&] {
        QTest::mouseClick(box.viewport(), Qt::LeftButton);
        QTest::keyClick(&box, Qt::Key_X);
        QTest::mouseClick(&w.pause_button(), Qt::LeftButton);
    };
    // Clicks and keys are refused: the box stays empty and Pause stays enabled.
    type_x();
    EXPECT_EQ(box.toPlainText(), QString());
    EXPECT_TRUE(w.pause_button().isEnabled());

    *answer = true;
    ASSERT_TRUE(pump_until([&] { return w.takes_input(); }));
    type_x();
    EXPECT_EQ(box.toPlainText(), QStringLiteral("x"));
    // The same input is now taken: x is typed, and the click on Pause disables Pause.
    EXPECT_FALSE(w.pause_button().isEnabled());
}

TEST_F(ServicesTest, WindowTakesInputWhileASuggestionRequestWaits) {
    suggestions.set_handler([](const RecordedRequest&) {
        Reply reply = Reply::text(jsonp(R"("x-s")"));
        // A 1.5 s delay on the reply, long enough for the probe timer to fire many times
        // meanwhile.
        reply.delay = std::chrono::milliseconds(1500);
        return reply;
    });
    app::MainWindow& w = open_window_taking_input();
    int ticks = 0;
    QTimer probe;
    // Fires every 20 ms; at least ten ticks before the reply shows the event loop kept running
    // during the request.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        // A click handled while the expansion waits: the window takes input.
        if (ticks == 5)
            app::set_box_text(w.long_tail_box(), "typed\r\n");
    });
    probe.start(20);
    // Queued, so the keyword is set once pump_until runs the event loop.
    QTimer::singleShot(0, [&] { app::set_box_text(w.main_keyword_box(), "x"); });
    // The typed text comes first, and x's suggestion is appended after it.
    ASSERT_TRUE(pump_until([&] { return app::box_text(w.long_tail_box()) == "typed\r\nx-s\r\n"; }));
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(suggestions.request_count(), 1u);
}

TEST_F(ServicesTest, FromATypedMainKeywordToTheSavedFile) {
    suggestions.set_handler([](const RecordedRequest&) { return Reply::text(jsonp(R"("s1","s2")")); });
    // %73%31 is s1 percent-encoded: s1's page holds one.example, and s2's holds two.example and
    // one.example again.
    serve([](const std::string& word, int) {
        if (word == "%73%31")
            return result_page({"one.example"});
        return result_page({"two.example", "one.example"});
    });
    app::MainWindow& w = open_window_taking_input();
    app::set_box_text(w.pages_box(), "1");
    app::set_box_text(w.main_keyword_box(), "k");
    ASSERT_TRUE(pump_until([&] { return app::box_text(w.long_tail_box()) == "s1\r\ns2\r\n"; }));

    press("按钮_搜索");
    // Three rows: one.example from s1, then two.example and one.example from s2.
    ASSERT_TRUE(pump_until([&] { return w.results().row_count() == 3; }));
    ASSERT_TRUE(runs_ended(w));
    press("按钮1");
    // After 按钮1 the three rows are two, and the saved file lists one.example once.
    ASSERT_EQ(w.results().row_count(), 2);
    press("按钮_停止"); // a run that ended by itself leaves Save disabled until Pause or Stop

    app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
    press("按钮_保存");
    // The file holds the two URLs, each followed by CR LF, and saving cleared the list.
    const auto saved = platform::read_file(directory.path().toStdString() + "/" + gbk(u8"搜索结果3.txt"));
    EXPECT_EQ(saved.value_or("missing"), "http://one.example/\r\nhttp://two.example/\r\n");
    EXPECT_EQ(w.results().row_count(), 0);
}

} // namespace
