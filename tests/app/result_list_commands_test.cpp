/*
 * Drives the main window's result list through its keyboard shortcuts and its right-click menu,
 * checking copy, select-all, open, deduplication, opening the folder and export. The fixture shows
 * and activates the window with the view focused. It resets the message box and export seams
 * before and after each test, so no queued answer or choice carries over. Rows go straight into
 * the window's results model, and commands run either as a key sequence sent to the view or as a
 * context menu event followed by a click on the matching item. URL handlers record what would be
 * opened, and export tests wait on exports_ended for the writing thread before reading any file.
 */
#include "app/result_list/result_list_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/result_list/export_command.h"
#include "app/window/message_box.h"
#include "opened_urls.h"
#include "support/gbk_literal.h"
#include "support/system_texts.h"
#include "window_fixture.h"

namespace {

using test_support::gbk;
namespace seam = app::message_box_seam;

// Reinterprets the bytes of a UTF-8 literal as char, so they can be joined into a QByteArray.
const char* u8s(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Most command tests loop over both values, so the shortcut and the menu item must give the same
// result.
enum class Via { shortcut, menu };

// The menu item's text as UTF-8, compared exactly by run(), and the key sequence that must trigger
// the same command.
struct Command {
    const char* name;
    QKeySequence keys;
};

const Command copy_addresses{"复制网址", QKeySequence(Qt::CTRL | Qt::Key_C)};
const Command copy_rows{"复制整行", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
const Command select_all{"全选", QKeySequence(Qt::CTRL | Qt::Key_A)};
const Command open_addresses{"打开网址", QKeySequence(Qt::Key_Return)};
const Command export_rows{"导出…", QKeySequence(Qt::CTRL | Qt::Key_E)};
const Command by_site{"按网站去重复", QKeySequence(Qt::CTRL | Qt::Key_D)};
const Command by_domain{"按主域名去重复", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)};
const Command open_folder{"打开文件夹", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)};

// Records what the desktop would open for file URLs (the results folder).
class OpenedFiles : public app_test::OpenedUrls {
public:
    // Adds the file scheme to the http and https schemes the base class already catches, so the
    // results folder's file URL also lands in urls.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "setSource"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
};

class ResultListCommands : public app_test::WindowTest {
protected:
    // Key sequences sent to the view need the window shown and active with the view focused. The
    // constructor fails the test if activation never comes.
    ResultListCommands() {
        seam::reset();
        app::export_seam::reset();
        window().show();
        QApplication::setActiveWindow(&window());
        view().setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    ~ResultListCommands() override {
        seam::reset();
        app::export_seam::reset();
    }

    QTreeView& view() { return window().result_view(); }

    // Each row's index text is the current row count and its rank is that count plus one, with a
    // fixed GBK keyword and page 1. The first row therefore gets index 0 and rank 1, as the export
    // test expects.
    void add_rows(const std::vector<std::pair<std::string, std::string>>& rows) {
        for (const auto& [address, title] : rows) {
            auto& list = window().results();
            list.append_row(
                {std::to_string(list.row_count()), address, title, gbk(u8"关键词"), 1, list.row_count() + 1});
        }
    }

    void select(const std::vector<int>& rows) {
        // Clearing first makes each call replace the selection instead of extending it.
        view().clearSelection();
        // In reverse: the texts must follow the list, not the order of selection.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            view().selectionModel()->select(window().results().index(*it, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A shortcut is typed into the view after refocusing it. The menu path sends a mouse context
    // menu event at (10, 10) of the viewport.
    void run(const Command& command, Via via) {
        if (via == Via::shortcut) {
            view().setFocus();
            QTest::keySequence(&view(), command.keys);
            return;
        }
        // Right click in the list, then click the item in the menu that comes up.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                view().viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(view().viewport(), &event);
        // The menu is found by its object name among the view's children and must already be
        // visible.
        auto* menu = view().findChild<QMenu*>(QStringLiteral("超级列表框1_菜单"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        QAction* item = nullptr;
        // If several actions carry the command's text, the last one is clicked.
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(command.name))
                item = action;
        ASSERT_NE(item, nullptr) << command.name;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // Clicking an item must close the menu.
        EXPECT_FALSE(menu->isVisible());
    }

    std::vector<std::string> addresses() {
        std::vector<std::string> out;
        for (const auto& row : window().results().rows())
            out.push_back(row.site_url);
        return out;
    }

    // Also requires text/plain to be the clipboard's only format, so no rich text goes along with
    // a copy.
    static QByteArray clipboard_bytes() {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
        return data->text().toUtf8();
    }
};

TEST_F(ResultListCommands, CopiesSelectedRowsInListOrderAsPlainText) {
    add_rows({{"http://www.a.com/", gbk(u8"中文标题")},
              {"http://b.com/", "skipped"},
              {"http://c.com/", "tab\there \"quoted\""},
              {"http://d.com/", "<b>x</b>"}});
    for (const Via via : {Via::shortcut, Via::menu}) {
        SCOPED_TRACE(via == Via::menu ? "menu" : "shortcut");
        select({0, 2, 3});
        // Clearing first keeps an earlier pass's text from satisfying a copy that put nothing on
        // the clipboard.
        QApplication::clipboard()->clear();
        run(copy_addresses, via);
        // Rows 0, 2 and 3 come back in list order, each followed by CR LF.
        EXPECT_EQ(clipboard_bytes(), QByteArray("http://www.a.com/\r\nhttp://c.com/\r\nhttp://d.com/\r\n"));
        run(copy_rows, via);
        // For whole rows, the title holding a tab and quotes is wrapped in quotes with its inner
        // quotes doubled, while the markup title is copied as written.
        EXPECT_EQ(clipboard_bytes(), QByteArray(u8s(u8"0\thttp://www.a.com/\t中文标题\r\n")) +
                                         "2\thttp://c.com/\t\"tab\there \"\"quoted\"\"\"\r\n"
                                         "3\thttp://d.com/\t<b>x</b>\r\n");
    }
}

TEST_F(ResultListCommands, SelectsAll) {
    add_rows({{"http://a.com/", "a"}, {"http://b.com/", "b"}, {"http://c.com/", "c"}});
    for (const Via via : {Via::shortcut, Via::menu}) {
        // Starting from one selected row shows that select-all reaches all three rows.
        select({1});
        run(select_all, via);
        EXPECT_EQ(view().selectionModel()->selectedRows().size(), 3);
    }
}

TEST_F(ResultListCommands, OpensSelectedAddressesAndAsksBeforeMoreThanTen) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({"http://site" + std::to_string(i) + ".com/", "t"});
    add_rows(rows);
    app_test::OpenedUrls opened;
    for (const Via via : {Via::shortcut, Via::menu}) {
        opened.urls.clear();
        // Selected as 3 then 1, but expected to open in list order, 1 then 3.
        select({3, 1});
        run(open_addresses, via);
        EXPECT_EQ(opened.urls, (QStringList{QStringLiteral("http://site1.com/"), QStringLiteral("http://site3.com/")}));
    }

    // Ten open without a question; eleven ask, and No opens nothing.
    opened.urls.clear();
    // Ten addresses open with no message shown.
    select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    run(open_addresses, Via::shortcut);
    EXPECT_EQ(opened.urls.size(), 10);
    EXPECT_EQ(seam::shown_count(), 0);

    opened.urls.clear();
    select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The queued No answers a yes/no question whose text must carry the count 11, and nothing is
    // opened.
    seam::set_next_answer(app::MessageAnswer::no);
    run(open_addresses, Via::shortcut);
    EXPECT_EQ(seam::shown_count(), 1);
    EXPECT_TRUE(seam::last_shown().yes_no);
    EXPECT_TRUE(seam::last_shown().text.contains(QStringLiteral("11")));
    EXPECT_TRUE(opened.urls.isEmpty());
    seam::set_next_answer(app::MessageAnswer::yes);
    // With Yes queued, the menu path opens all eleven.
    run(open_addresses, Via::menu);
    EXPECT_EQ(opened.urls.size(), 11);

    // A double click on a row opens it.
    opened.urls.clear();
    const QRect cell = view().visualRect(window().results().index(5, 1));
    // The single click selects row 5, then the double click on its address cell opens that row
    // alone.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened.urls, QStringList{QStringLiteral("http://site5.com/")});
}

TEST_F(ResultListCommands, DeduplicatesBySiteAndByDomainWithoutTouchingTheStatus) {
    // Rows 1 and 2 differ only in the letter case of the host, and the site command drops the
    // second. The domain command also drops the blog host. The two hosts under the shared hosting
    // suffix and the two numeric addresses ending in 3.4 survive both commands.
    const std::vector<std::pair<std::string, std::string>> rows = {{"http://www.example.com.cn/", "1"},
                                                                   {"http://WWW.Example.com.cn/", "2"},
                                                                   {"http://blog.example.com.cn/", "3"},
                                                                   {"http://a.github.io/", "4"},
                                                                   {"http://b.github.io/", "5"},
                                                                   {"http://1.2.3.4/", "6"},
                                                                   {"http://5.6.3.4/", "7"}};
    // This status text must outlast both commands, and no message may be shown.
    window().set_status("status");
    for (const Via via : {Via::shortcut, Via::menu}) {
        // Clearing and refilling makes each pass start from all seven rows.
        window().results().clear();
        add_rows(rows);
        run(by_site, via);
        EXPECT_EQ(addresses(), (std::vector<std::string>{"http://www.example.com.cn/", "http://blog.example.com.cn/",
                                                         "http://a.github.io/", "http://b.github.io/",
                                                         "http://1.2.3.4/", "http://5.6.3.4/"}));
        run(by_domain, via);
        EXPECT_EQ(addresses(), (std::vector<std::string>{"http://www.example.com.cn/", "http://a.github.io/",
                                                         "http://b.github.io/", "http://1.2.3.4/", "http://5.6.3.4/"}));
    }
    EXPECT_EQ(window().status_label().text(), QStringLiteral("status"));
    // The run panel's result count stays empty after deduplicating.
    EXPECT_EQ(window().runs().result_count(), "");
    EXPECT_EQ(seam::shown_count(), 0);
}

TEST_F(ResultListCommands, OpensTheResultsFolder) {
    OpenedFiles opened;
    for (const Via via : {Via::shortcut, Via::menu}) {
        opened.urls.clear();
        run(open_folder, via);
        // The folder opened is the fixture's directory, given as a file URL.
        EXPECT_EQ(opened.urls, QStringList{QUrl::fromLocalFile(directory.path()).toString()});
    }
}

TEST_F(ResultListCommands, ExportsTheListWithoutChangingAnything) {
    add_rows({{"http://www.a.com/", gbk(u8"标题,一")}, {"http://b.com/", "two"}});
    window().set_status("status");
    // saved_text is set so the test can show that exporting leaves it as it was.
    window().state().saved_text = "saved\r\n";
    for (const Via via : {Via::shortcut, Via::menu}) {
        // Each pass writes its own file, so both files remain for the cancelled case's count of
        // two.
        const QString path =
            directory.filePath(via == Via::menu ? QStringLiteral("menu.csv") : QStringLiteral("key.csv"));
        // The next export takes this path and the GBK CSV format from the export seam.
        app::export_seam::set_next_choice(app::ExportChoice{path, results::ExportFormat::csv_gbk});
        run(export_rows, via);
        // The export writes on another thread, so the file is read only after exports_ended
        // reports it finished.
        ASSERT_TRUE(exports_ended());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The header row comes first. The title holding a comma is quoted, the link column is
        // empty, and the domain and engine columns are filled in.
        EXPECT_EQ(file.readAll().toStdString(), gbk(u8"序号,网址,标题,关键词,页码,排名,链接,域名,引擎\r\n0,http://"
                                                    u8"www.a.com/,\"标题,一\",关键词,1,1,,a.com,百度\r\n"
                                                    u8"1,http://b.com/,two,关键词,1,2,,b.com,百度\r\n"));
    }
    EXPECT_EQ(addresses(), (std::vector<std::string>{"http://www.a.com/", "http://b.com/"}));
    EXPECT_EQ(window().state().saved_text, "saved\r\n");
    EXPECT_EQ(window().status_label().text(), QStringLiteral("status"));
    EXPECT_EQ(seam::shown_count(), 0);

    // The dialog cancelled: nothing written, nothing said.
    app::export_seam::set_next_choice(std::nullopt);
    run(export_rows, Via::shortcut);
    // With no choice queued, the export does nothing: the folder still holds only the two earlier
    // files and no message appears.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(seam::shown_count(), 0);
}

TEST_F(ResultListCommands, AFailedExportNamesTheFileAndTheReason) {
    add_rows({{"http://a.com/", "a"}});
    // A plain file named plain-file makes plain-file/out.xlsx impossible to create, because that
    // path runs through a file rather than a folder.
    QFile blocker(directory.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("kept");
    blocker.close();
    const QString path = directory.filePath(QStringLiteral("plain-file/out.xlsx"));
    app::export_seam::set_next_choice(app::ExportChoice{path, results::ExportFormat::xlsx});
    // The failure message is a plain box answered with OK, not a yes/no question.
    seam::set_next_answer(app::MessageAnswer::ok);
    run(export_rows, Via::shortcut);
    ASSERT_TRUE(exports_ended());
    ASSERT_EQ(seam::shown_count(), 1);
    EXPECT_FALSE(seam::last_shown().yes_no);
    EXPECT_TRUE(seam::last_shown().text.startsWith(QStringLiteral("导出失败：")));
    EXPECT_TRUE(seam::last_shown().text.contains(path));
    // The reason must include the system's own text for a path that runs through a file.
    EXPECT_TRUE(seam::last_shown().text.contains(QString::fromUtf8(test_support::path_through_a_file_text())));
    // No partial output is left behind; the folder holds only the blocking file.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain-file")});
}

TEST_F(ResultListCommands, CancellingTheProgressStopsTheWritingThread) {
    // The writing goes on until its progress is refused: the Cancel reaches its thread.
    std::atomic<bool> refused{false};
    int steps = 0;
    // The hook runs on each progress step the dialog receives and presses Cancel on the second.
    app::export_seam::set_progress_hook([&](QProgressDialog& progress) {
        if (++steps == 2)
            progress.cancel();
    });
    app::export_seam::set_next_choice(
        app::ExportChoice{directory.filePath(QStringLiteral("big.jsonl")), results::ExportFormat::json_lines});
    // Calls the export directly with a writer that keeps reporting progress until progress()
    // returns false. That refusal is how the Cancel reaches the worker, which then reports a
    // cancelled outcome.
    app::export_with_dialogs(&window(), directory.path().toStdString(), "caption", "stem", 0,
                             [&](results::ExportFormat, const std::string&, const results::ExportProgress& progress) {
                                 results::ExportOutcome outcome;
                                 // refused is atomic because the loop runs on the export thread
                                 // while the test thread reads it afterwards.
                                 for (std::size_t done = 1; !refused; ++done) {
                                     refused = !progress(done);
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 outcome.cancelled = true;
                                 return outcome;
                             });
    ASSERT_TRUE(exports_ended());
    EXPECT_TRUE(refused);
    // At least two steps were seen, the second being the one that cancelled.
    EXPECT_GE(steps, 2);
    EXPECT_EQ(seam::shown_count(), 0);
}

TEST_F(ResultListCommands, TheWindowTakesInputWhileAnExportWrites) {
    std::atomic<bool> go_on{false};
    // The writer waits until go_on is set, which keeps the export running while text is typed into
    // the long-tail box.
    app::export_seam::set_next_choice(
        app::ExportChoice{directory.filePath(QStringLiteral("slow.csv")), results::ExportFormat::csv_utf8});
    app::export_with_dialogs(&window(), directory.path().toStdString(), "caption", "stem", 0,
                             [&](results::ExportFormat, const std::string&, const results::ExportProgress& progress) {
                                 while (!go_on)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 progress(1);
                                 results::ExportOutcome outcome;
                                 outcome.written = true;
                                 return outcome;
                             });
    // Exactly one export counts as running at this point.
    EXPECT_EQ(app::export_seam::running(), 1);
    window().long_tail_box().setFocus();
    QTest::keyClicks(&window().long_tail_box(), QStringLiteral("abc"));
    // The typed text arrives while the export is busy, so the window still handles input.
    EXPECT_EQ(window().long_tail_box().toPlainText(), QStringLiteral("abc"));
    // Releasing the writer lets it report one step and a written outcome; no message is expected
    // after it ends.
    go_on = true;
    ASSERT_TRUE(exports_ended());
    EXPECT_EQ(seam::shown_count(), 0);
}

} // namespace
