// 检测网站 in the window: the check's columns filled from loopback sites, 停止, the
// history's answers and 重新检测, 仅保留可访问网站, and the export's columns.

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/result_list/export_command.h"
#include "app/result_list/list_check.h"
#include "app/startup/history_start.h"
#include "app/window/run_report_view.h"
#include "window_fixture.h"

namespace {

using test_support::Reply;

// Reinterprets a char8_t UTF-8 literal as const char*, which is what QString::fromUtf8 and
// menu_command take under C++20; the bytes stay the same.
const char* u8s(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Each test gets the window from WindowTest and one loopback site. The export seam is reset on
// both construction and destruction, so an export choice queued by one test cannot answer another
// test's dialog.
class SiteCheckWindowTest : public app_test::WindowTest {
protected:
    SiteCheckWindowTest() { app::export_seam::reset(); }
    ~SiteCheckWindowTest() override { app::export_seam::reset(); }

    // Appends one row per address, with index_text continuing from the current count. With 3 rows
    // already listed, two addresses get "4" and "5", because rows.size() grows as each row is
    // pushed. The fixed title "t" fills the list's own 标题 column, not the 网站标题 column that the
    // check fills.
    void list(const std::vector<std::string>& sites) {
        std::vector<results::ResultRow> rows;
        for (const std::string& address : sites)
            rows.push_back({.index_text = std::to_string(window().results().row_count() + rows.size() + 1),
                            .site_url = address,
                            .title = "t"});
        window().results().append_rows(std::move(rows));
    }

    // Reads a cell's display text through the model, the same text the view shows. A cell the
    // check never filled comes back as an empty QString.
    QString cell(int row, int column) {
        const app::ResultListModel& model = window().results();
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    }

    // Pumps Qt events until the list check reports it is no longer running. Returns false if
    // pump_until stops waiting first.
    bool check_ended() {
        return test_support::pump_until([&] { return !window().list_check().running(); });
    }

    // Every request gets the same page. Its title holds markup, so the test can show the title is
    // kept as literal text, and a generator meta tag supplies the 建站程序 value.
    test_support::FakeHttpServer site{[](const test_support::RecordedRequest&) {
                                          return Reply::text("<title><b>x</b></title>"
                                                             "<meta name=\"generator\" content=\"WordPress 6.4\">");
                                      },
                                      2};
    // The site's root address. Tests list it twice to show that one site is fetched only once.
    const std::string home = "http://" + site.host_port() + "/";
};

// Covers one check from start to finish: four columns added after the list's three, each row
// filled, each distinct site fetched once, progress in the run report, the new columns in a CSV
// export, and then the accessible-only filter.
TEST_F(SiteCheckWindowTest, TheColumnsFollowTheTitleFilledOncePerSiteAndExported) {
    // Rows are home, an address on port 1 of another loopback address (answered as 拒绝连接), and home
    // again. That makes three rows but two distinct sites, hence 2/2 in the report.
    list({home, "http://127.0.0.3:1/", home});
    const app::ResultListModel& model = window().results();
    EXPECT_EQ(model.columnCount(), 3);

    menu_command(u8s(u8"检测网站"));
    EXPECT_TRUE(window().stop_button().isEnabled());
    ASSERT_TRUE(check_ended());
    // The three list columns plus four check columns (状态, 网站标题, 建站程序, 备案号) make 7.
    ASSERT_EQ(model.columnCount(), 7);
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers.join(u','), QString::fromUtf8(u8s(u8"序号,网址,标题,状态,网站标题,建站程序,备案号")));
    // The page's title as text: its markup is not read as markup.
    EXPECT_EQ(cell(0, 3), QStringLiteral("200"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("WordPress 6.4"));
    EXPECT_EQ(cell(1, 3), QString::fromUtf8(u8s(u8"拒绝连接")));
    EXPECT_EQ(cell(2, 4), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(site.request_count(), 1u); // two rows, one site
    // The report is refreshed before reading so its text reflects the finished check.
    window().run_report().refresh();
    EXPECT_TRUE(window().run_report().text().endsWith(QString::fromUtf8(u8s(u8"检测 2/2"))))
        << window().run_report().text().toStdString();

    const QString path = directory.filePath(QStringLiteral("out.csv"));
    // Queuing the choice answers the export's file dialog ahead of time, so no dialog opens and
    // the CSV goes to path.
    app::export_seam::set_next_choice(app::ExportChoice{path, results::ExportFormat::csv_utf8});
    menu_command(u8s(u8"导出…"));
    ASSERT_TRUE(exports_ended());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    // The exported header has an 引擎 column ahead of the check's columns, even though the window's
    // seven columns do not include it.
    EXPECT_TRUE(exported.contains(QString::fromUtf8(u8s(u8",引擎,状态,网站标题,建站程序,备案号\r\n"))))
        << exported.toStdString();
    // Row 0's line ends in an empty field because the page has no 备案号.
    EXPECT_TRUE(exported.contains(QStringLiteral(",200,<b>x</b>,WordPress 6.4,\r\n"))) << exported.toStdString();

    // A row listed after the check says nothing of its site and stays.
    list({"http://later.example/"});
    // The refused row is dropped. Both home rows stay, and so does the row added after the check,
    // whose site has no answer. Four rows become three.
    menu_command(u8s(u8"仅保留可访问网站"));
    ASSERT_EQ(model.row_count(), 3);
    EXPECT_EQ(model.row(0).site_url, home);
    EXPECT_EQ(model.row(1).site_url, home);
    EXPECT_EQ(model.row(2).site_url, "http://later.example/");
}

TEST_F(SiteCheckWindowTest, StopEndsTheCheckAtOnceAndTheWindowTakesInputWhileItRuns) {
    test_support::FakeHttpServer silent([](const test_support::RecordedRequest&) { return Reply::never_answer(); },
                                        4);
    list({home, "http://" + silent.host_port() + "/"});
    menu_command(u8s(u8"检测网站"));
    // Waiting for row 0's 200 puts the check mid-run, with only the silent site still pending.
    ASSERT_TRUE(test_support::pump_until([&] { return cell(0, 3) == QStringLiteral("200"); }));
    EXPECT_TRUE(window().list_check().running());
    window().long_tail_box().setFocus();
    // Typing reaches the box while the check runs, which shows the event loop is not blocked by
    // it.
    QTest::keyClicks(&window().long_tail_box(), QStringLiteral("abc"));
    EXPECT_EQ(window().long_tail_box().toPlainText(), QStringLiteral("abc"));

    click("按钮_停止");
    // Well before the 20 s the silent site has.
    ASSERT_TRUE(test_support::pump_until([&] { return !window().list_check().running(); }, std::chrono::seconds(5)));
    // The silent row gets no status at all, and the report counts 1 of 2 sites.
    EXPECT_EQ(cell(1, 3), QString());
    window().run_report().refresh();
    EXPECT_TRUE(window().run_report().text().endsWith(QString::fromUtf8(u8s(u8"检测 1/2"))))
        << window().run_report().text().toStdString();
}

// A check written to a flushed history answers a later check of the same site without a request.
// 重新检测 fetches again.
TEST_F(SiteCheckWindowTest, TheHistoryAnswersForARecentCheckUntilRecheck) {
    app::start_history(window());
    ASSERT_TRUE(window().history());
    list({home});
    menu_command(u8s(u8"检测网站"));
    ASSERT_TRUE(check_ended());
    // The flush puts the first answer where the second check can read it. Otherwise the request
    // count below could reach 2.
    ASSERT_TRUE(window().history()->flush());

    // Clearing and relisting starts from a fresh row, so the title in cell(0, 4) can only have
    // come from the history.
    window().results().clear();
    list({home});
    menu_command(u8s(u8"检测网站"));
    ASSERT_TRUE(check_ended());
    EXPECT_EQ(site.request_count(), 1u);
    EXPECT_EQ(cell(0, 4), QStringLiteral("<b>x</b>"));

    menu_command(u8s(u8"重新检测"));
    ASSERT_TRUE(check_ended());
    EXPECT_EQ(site.request_count(), 2u);
}

} // namespace
