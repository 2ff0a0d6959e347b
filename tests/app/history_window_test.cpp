// The history across runs in the window: 只采新网址, the report's count, the list's menu
// commands on the history, and a history the window cannot use.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sqlite3.h>

#include "app/result_list/export_command.h"
#include "app/startup/history_start.h"
#include "app/window/engine_choice.h"
#include "app/window/message_box.h"
#include "app/window/run_report_view.h"
#include "platform/file_io.h"
#include "platform/native_file.h"
#include "results/program_files.h"
#include "support/gbk_literal.h"
#include "window_fixture.h"

namespace {

using app_test::result_page;
using test_support::gbk;
namespace seam = app::message_box_seam;

// Views a u8 literal as char bytes for QString::fromUtf8.
const char* u8s(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class HistoryWindowTest : public app_test::WindowTest {
protected:
    // Both the message box and export seams are reset before and after each test, so queued
    // answers and choices do not carry over.
    HistoryWindowTest() {
        seam::reset();
        app::export_seam::reset();
    }
    ~HistoryWindowTest() override {
        seam::reset();
        app::export_seam::reset();
    }

    std::string history_file() const {
        return directory.filePath(QString::fromUtf8(u8s(u8"采集历史.db"))).toStdString();
    }

    // Searches one page and waits for the run to end, then refreshes the report before reading it.
    // The stop afterwards readies the window for the next search.
    void search(const char* long_tail, bool only_new) {
        window().long_tail_box().setPlainText(QString::fromUtf8(long_tail));
        window().pages_box().setText(QStringLiteral("1"));
        window().only_new_box().setChecked(only_new);
        click("按钮_搜索");
        ASSERT_TRUE(runs_ended(window()));
        window().run_report().refresh();
        click("按钮_停止"); // Search again takes the stop first, as a user does
    }

    std::vector<std::string> listed() {
        std::vector<std::string> sites;
        for (const results::ResultRow& row : window().results().rows())
            sites.push_back(row.site_url);
        return sites;
    }
};

TEST_F(HistoryWindowTest, TheCheckBoxSitsBelowTheEngineChoiceOffByDefault) {
    const QCheckBox& box = window().only_new_box();
    EXPECT_EQ(box.objectName(), QString::fromUtf8(u8s(u8"选择框_只采新网址")));
    EXPECT_EQ(box.text(), QString::fromUtf8(u8s(u8"只采新网址")));
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(box.geometry(), QRect(160, 514, 92, 22));
    for (QWidget* other : window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == &box || !other->isVisibleTo(&window()))
            continue;
        EXPECT_FALSE(other->geometry().intersects(box.geometry())) << other->objectName().toStdString();
    }
}

TEST_F(HistoryWindowTest, OnlyNewLeavesOutWhatAnEarlierRunFoundAndCountsIt) {
    app::start_history(window());
    ASSERT_TRUE(window().history());
    // Atomic because the served pages are built off the window's thread while the test body
    // changes the stage.
    std::atomic<int> stage{0};
    serve([&stage](const std::string&, int) {
        std::vector<std::string> sites{"a.example", "b.example", "c.example", "d.example"};
        // The stage sets the site count to 2 + stage: stage 0 gives a,b; stage 1 gives a,b,c;
        // stage 2 gives a through d.
        sites.resize(static_cast<std::size_t>(2 + stage));
        return result_page(sites);
    });
    search("k1", false);
    ++stage;
    EXPECT_EQ(listed(), (std::vector<std::string>{"http://a.example/", "http://b.example/"}));
    EXPECT_FALSE(window().run_report().text().contains(QString::fromUtf8(u8s(u8"已采过"))));

    // Off: everything listed again, as without any history.
    search("k2", false);
    // k2 lists a,b,c next to the a,b still in the list, so five rows with the filter off.
    EXPECT_EQ(listed().size(), 5u);
    window().results().clear();
    ++stage;
    search("k3", true);
    // With the filter on and a,b,c already in the history, only d is listed; the report counts 1
    // new and 3 seen before.
    EXPECT_EQ(listed(), (std::vector<std::string>{"http://d.example/"}));
    EXPECT_TRUE(window().run_report().text().contains(QString::fromUtf8(u8s(u8" · 新增 1 · 已采过 3"))))
        << window().run_report().text().toStdString();

    // The runs are in the history, with their counts.
    window().history()->flush();
    // The history is flushed first so the query sees this run. Asking with now + 1 counts anything
    // recorded up to now.
    EXPECT_TRUE(window().history()->known_before("http://d.example/", history::now_ms() + 1));
}

TEST_F(HistoryWindowTest, TheMenuExportsTheHistoryAndClearsItAfterAsking) {
    app::start_history(window());
    serve([](const std::string&, int) { return result_page({"a.example"}); });
    search("k1", false);
    const QString path = directory.filePath(QStringLiteral("history.csv"));
    app::export_seam::set_next_choice(app::ExportChoice{path, results::ExportFormat::csv_utf8});
    menu_command(u8s(u8"导出采集历史…"));
    ASSERT_TRUE(exports_ended());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(exported.startsWith(QString::fromUtf8(u8s(
        u8"\uFEFF序号,网址,标题,关键词,页码,排名,链接,域名,引擎,首次采集时间(UTC),最后采集时间(UTC),采集次数,"
        u8"状态,网站标题,建站程序,备案号\r\n"))))
        << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral(",http://a.example/,"))) << exported.toStdString();
    // The row ends with a count of 1 and four empty columns: status, site title, site program and
    // filing number.
    EXPECT_TRUE(exported.endsWith(QStringLiteral(",1,,,,\r\n"))) << exported.toStdString();

    seam::set_next_answer(app::MessageAnswer::no);
    // Answered No, so the history stays as it was.
    menu_command(u8s(u8"清空采集历史…"));
    EXPECT_TRUE(window().history()->known_before("http://a.example/", history::now_ms() + 1));
    seam::set_next_answer(app::MessageAnswer::yes);
    seam::set_next_answer(app::MessageAnswer::ok);
    menu_command(u8s(u8"清空采集历史…"));
    // Emptied on a thread of its own, then told.
    ASSERT_TRUE(app_test::pump_until([] { return seam::pending_answers() == 0; }));
    EXPECT_FALSE(window().history()->known_before("http://a.example/", history::now_ms() + 1));
    EXPECT_EQ(seam::last_shown().text, QString::fromUtf8(u8s(u8"采集历史已清空。")));
}

TEST_F(HistoryWindowTest, ADamagedHistoryIsToldMovedAsideAndBegunAfresh) {
    // 2048 bytes of 0x01 cannot be read as a database.
    std::ofstream(platform::native_file::fs_path(history_file()), std::ios::binary) << std::string(2048, '\x01');
    seam::set_next_answer(app::MessageAnswer::ok);
    app::start_history(window());
    EXPECT_EQ(seam::shown_count(), 1);
    EXPECT_TRUE(seam::last_shown().text.contains(QString::fromUtf8(u8s(u8"已损坏"))));
    ASSERT_TRUE(window().history());
    // The damaged file is kept under a name that starts with 采集历史.db.损坏-, and one such file
    // exists.
    const QStringList aside = QDir(directory.path()).entryList({QString::fromUtf8(u8s(u8"采集历史.db.损坏-*"))});
    EXPECT_EQ(aside.size(), 1);
}

TEST_F(HistoryWindowTest, AHistoryOfANewerProgramIsSaidOnceAndTheWindowGoesOnWithoutOne) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(history_file().c_str(), &db), SQLITE_OK);
        // The database's user_version is set to 7, which start_history takes as a history from a
        // newer program.
        sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    app::start_history(window());
    EXPECT_FALSE(window().history());
    EXPECT_TRUE(window().status_label().text().contains(QString::fromUtf8(u8s(u8"较新版本"))));
    window().run_report().refresh();
    EXPECT_TRUE(window().run_report().toolTip().contains(QString::fromUtf8(u8s(u8"采集历史无法使用"))));

    // A run goes on as without any history, 只采新网址 or not.
    serve([](const std::string&, int) { return result_page({"a.example"}); });
    search("k1", true);
    EXPECT_EQ(listed(), (std::vector<std::string>{"http://a.example/"}));
    // The search replaced the status text, so the newer-version notice is shown only once.
    EXPECT_FALSE(window().status_label().text().contains(QString::fromUtf8(u8s(u8"较新版本"))));

    seam::set_next_answer(app::MessageAnswer::ok);
    menu_command(u8s(u8"导出采集历史…"));
    // Without a history, the export command only says the history cannot be used.
    EXPECT_EQ(seam::last_shown().text, QString::fromUtf8(u8s(u8"采集历史无法使用。")));
}

} // namespace
