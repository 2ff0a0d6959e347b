// From long-tail keywords to a saved result file, through the real window.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/window/box_text.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "support/gbk_literal.h"
#include "window_fixture.h"

using app_test::pump_until;
using app_test::result_page;
using test_support::gbk;

namespace {

class EndToEnd : public app_test::WindowTest {
protected:
    // Resets the seam so that answers queued here cannot reach another test.
    ~EndToEnd() override { app::message_box_seam::reset(); }

    // The label's text is turned into GBK bytes, to be compared with the gbk() literals below.
    std::string status() { return app::qstring_to_gbk(window().status_label().text()); }
};

TEST_F(EndToEnd, SearchPauseStopDeduplicateSaveWritesTheAddresses) {
    // Only 手机 (percent-encoded in UTF-8) gets a and b; phone gets a and d. Both keywords list a,
    // which leaves a duplicate for the dedup button.
    serve([](const std::string& word, int) {
        // Keywords go out percent-encoded in UTF-8.
        if (word == "%E6%89%8B%E6%9C%BA")
            return result_page({"a.example", "b.example"}, "<em>A</em> title");
        return result_page({"a.example", "d.example"});
    });
    app::MainWindow& w = window();
    app::set_box_text(w.long_tail_box(), gbk(u8"手机\r\nphone\r\n"));
    click("按钮_搜索");

    ASSERT_TRUE(pump_until([&] { return w.results().row_count() == 1; }));
    EXPECT_EQ(status(), gbk(u8"搜索开始， 已搜索到：1个网址"));
    EXPECT_EQ(w.results().row(0).site_url, "http://a.example/");
    EXPECT_EQ(w.results().row(0).title, "A title");
    // Four rows: a and b from 手机, then a and d from phone. The duplicate is still kept at this
    // point.
    ASSERT_TRUE(pump_until([&] { return w.results().row_count() == 4; }));
    EXPECT_EQ(status(), gbk(u8"搜索开始， 已搜索到：4个网址"));

    click("按钮_暂停");
    EXPECT_EQ(status(), gbk(u8"搜索已暂停 当前共有4个网址"));
    click("按钮_停止");
    EXPECT_EQ(status(), gbk(u8"搜索已停止， 当前共有4个网址"));
    ASSERT_TRUE(runs_ended(w));
    EXPECT_EQ(w.results().row_count(), 4);

    click("按钮1"); // the second a.example goes
    ASSERT_EQ(w.results().row_count(), 3);

    app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
    click("按钮_保存");
    EXPECT_EQ(app::message_box_seam::last_shown().text, QStringLiteral(u"保存成功"));
    // A successful save empties the list.
    EXPECT_EQ(w.results().row_count(), 0);
    // Three rows saved: the file is numbered rows + 1.
    QFile saved(QDir(directory.path()).filePath(QStringLiteral(u"搜索结果4.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), "http://a.example/\r\nhttp://b.example/\r\nhttp://d.example/\r\n");
    // The count keeps its value after Save emptied the list.
    EXPECT_EQ(w.runs().result_count(), "4");
}

} // namespace
