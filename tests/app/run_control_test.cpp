// The window's side of run control: its buttons drive the run controller, its boxes are
// read when Search is pressed and before every keyword, and its labels, bar and list show
// what the runs do. The commands' own logic is tested on the controller alone.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/window/box_text.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/progress_bar.h"
#include "app/window/run_report_view.h"
#include "support/blocking_call.h"
#include "support/gbk_literal.h"
#include "window_fixture.h"

using app_test::pump_until;
using app_test::result_page;
using test_support::gbk;

namespace {

using Request = std::pair<std::string, int>; // encoded keyword, page offset

// Checks the window's run controls from the outside: each test fills the keyword, page and thread
// boxes, clicks Search, and reads back the buttons' enabled flags, the status label, the result
// list and the fake server's recorded requests. Buttons holds the four enabled flags in one
// comparable value, so a whole button state is checked by one EXPECT_EQ, and its operator<< lets
// gtest print it on failure. The fixture reduces the window and the server to plain values.
// status() returns GBK bytes to compare with gbk() literals, and requests() returns keyword and
// page-offset pairs in the order the server received them.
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

    // All three boxes are set before the click because Search reads them when it is pressed; the
    // default empty threads text leaves that box blank.
    void start(app::MainWindow& w, const std::string& long_tail, const char* page_count, const char* threads = "") {
        app::set_box_text(w.long_tail_box(), long_tail);
        w.pages_box().setText(QString::fromUtf8(page_count));
        w.thread_count_box().setText(QString::fromUtf8(threads));
        w.search_button().click();
    }
};

TEST_F(RunControlTest, ButtonsDriveTheCommandsAndShowTheirStates) {
    struct Step {
        const char* button;
        Buttons after;
        harvest::RunState run_state;
        std::string status;
    };
    // Steps are applied in order, each to the state the previous click left; no keyword is typed,
    // so no request is ever made, as the final check confirms.
    const Step steps[] = {
        {"按钮_搜索", {false, true, true, false}, harvest::RunState::running, ""},
        {"按钮_暂停", {true, false, true, true}, harvest::RunState::paused, gbk(u8"搜索已暂停 当前共有个网址")},
        {"按钮_停止", {true, false, false, true}, harvest::RunState::stopped, gbk(u8"搜索已停止， 当前共有个网址")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        click(step.button);
        EXPECT_EQ(buttons(), step.after);
        EXPECT_EQ(window().runs().run_state(), step.run_state);
        EXPECT_EQ(status(), step.status);
    }
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(RunControlTest, ARunReadsTheBoxesAndShowsItsRowsInTheWindow) {
    app::MainWindow& w = window();
    std::atomic<bool> changed{false};
    serve([&](const std::string& word, int offset) {
        // exchange lets only the first request do the typing, whichever server thread serves it.
        if (!changed.exchange(true)) {
            // Typed while the first page is being answered.
            auto type = [&w] {
                w.pages_box().setText(QStringLiteral("1"));
                app::set_box_text(w.long_tail_box(), "zz");
                w.thread_count_box().setText(QStringLiteral("1"));
            };
            // Run on the window through call_blocking, so the reply to k1's first page waits until
            // the boxes have changed.
            test_support::call_blocking(&w, type);
        }
        return word == "%6B%31" && offset == 0 ? result_page({"s1.example", "s2.example"}, "T") : result_page({});
    });
    start(w, "k1\r\nk2", "2");
    EXPECT_EQ(buttons(), (Buttons{false, true, true, false}));
    ASSERT_TRUE(runs_ended(w));

    // 编辑框2 is read before every keyword; 编辑框1 and 编辑框4 only when Search is pressed.
    const std::vector<Request> expected = {{"%6B%31", 0}, {"%6B%31", 10}, {"%6B%32", 0}};
    // k1 and k2 become %6B%31 and %6B%32 because every byte is percent-encoded. The 2 read for k1
    // gives offsets 0 and 10, the 1 typed meanwhile limits k2 to offset 0, and the zz typed into
    // the keyword box is never requested.
    EXPECT_EQ(requests(), expected);
    // Only k1's first page has rows, numbered from 0 in the order they arrived.
    ASSERT_EQ(w.results().row_count(), 2);
    EXPECT_EQ(w.results().row(0).index_text, "0");
    EXPECT_EQ(w.results().row(1).index_text, "1");
    EXPECT_EQ(w.results().row(1).site_url, "http://s2.example/");
    EXPECT_EQ(status(), gbk(u8"搜索开始， 已搜索到：2个网址"));
    EXPECT_EQ(w.progress_bar().maximum_value(), 2);
    w.run_report().refresh();
    EXPECT_FALSE(w.run_report().text().isEmpty());
    // The buttons keep their running state after the run has ended on its own.
    EXPECT_EQ(buttons(), (Buttons{false, true, true, false}));
}

TEST_F(RunControlTest, RunWhoseWindowIsDestroyedEndsAtOnce) {
    serve(
        [](const std::string& word, int offset) { return result_page({word + std::to_string(offset) + ".example"}); });
    auto w = std::make_unique<app::MainWindow>(config());
    start(*w, "k1\r\nk2\r\nk3", "2");
    // Three keywords of two pages each would make six requests; waiting for the first row stops
    // here right after the first one.
    ASSERT_TRUE(pump_until([&] { return w->results().row_count() == 1; }));
    // The run is in the second's pause after its first row: it ends with the window.
    w.reset();
    // One request, not six: nothing more was asked once the window was gone.
    EXPECT_EQ(server.request_count(), 1u);
}

} // namespace
