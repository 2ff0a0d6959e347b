/*
 * Checks the main window against its form: each control found by object name with its class,
 * geometry, text and enabled state, the window and result list layout, and the two timers idle.
 * Further tests cover the progress bar's range handling, reading and writing the boxes as GBK with
 * CR LF, the creation hooks and the input gate, file drops, a screen grab, and the focus after a
 * search. Most tests share a window from app_test::WindowTest; the last test checks where
 * WindowSlot places each running copy of the program, without a window.
 */
#include "app/window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/startup/window_slot.h"
#include "app/window/box_text.h"
#include "app/window/progress_bar.h"
#include "support/gbk_literal.h"
#include "window_fixture.h"

using app_test::control;
using test_support::gbk;

namespace {

// Converts a null-terminated UTF-8 literal, used for the expected Chinese texts.
QString u(const char8_t* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

class MainWindowTest : public app_test::WindowTest {};

TEST_F(MainWindowTest, EveryControlHasItsKindTextPlaceAndDefaultState) {
    struct Case {
        const char* name;
        const char* kind;
        QString text;
        QRect geometry;
    };
    // Geometry is x, y, width and height within the window; a default QString marks a control
    // expected to be empty.
    const Case cases[] = {
        {"标签3", "QLabel", u(u8"长尾关键词列表："), {8, 40, 120, 24}},
        {"编辑框1", "QPlainTextEdit", {}, {8, 72, 112, 336}},
        {"标签_主关键词列表", "QLabel", u(u8"主关键词列表："), {144, 40, 104, 24}},
        {"编辑框3", "QPlainTextEdit", {}, {136, 72, 120, 336}},
        {"标签1", "QLabel", {}, {272, 16, 480, 40}},
        {"超级列表框1", "QTreeView", {}, {264, 64, 504, 376}},
        {"标签4", "QLabel", u(u8"搜索页数"), {0, 416, 64, 24}},
        {"编辑框2", "QLineEdit", QStringLiteral("10"), {72, 416, 64, 28}},
        {"按钮_搜索", "QPushButton", u(u8"搜索"), {152, 416, 48, 28}},
        {"按钮_暂停", "QPushButton", u(u8"暂停"), {200, 416, 48, 28}},
        {"按钮_停止", "QPushButton", u(u8"停止"), {152, 448, 48, 32}},
        {"按钮_保存", "QPushButton", u(u8"保存"), {200, 448, 48, 32}},
        {"按钮1", "QPushButton", u(u8"去重复"), {24, 456, 80, 24}},
        {"进度条1", "QProgressBar", {}, {264, 456, 504, 48}},
        {"标签2", "QLabel", u(u8"线程数"), {8, 496, 48, 32}},
        {"编辑框4", "QLineEdit", {}, {64, 496, 88, 24}},
        {"标签5", "QLabel", u(u8"当前版本："), {288, 519, 56, 16}},
        {"标签6", "QLabel", QStringLiteral("1.0"), {352, 518, 48, 16}},
        {"标签7", "QLabel", u(u8"最新版本："), {456, 512, 56, 24}},
        {"标签8", "QLabel", {}, {528, 519, 48, 16}},
        {"按钮2", "QPushButton", u(u8"使 用 前 必 看"), {608, 512, 144, 24}},
    };
    app::MainWindow& w = window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup uses the form's object names, so a renamed control fails here before any
        // other check.
        auto* widget = w.findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(widget, nullptr);
        // inherits also accepts subclasses, so a derived control still passes.
        EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
        EXPECT_EQ(widget->geometry(), c.geometry);
        EXPECT_TRUE(widget->isEnabled());
        QString shown;
        // The text is read by kind; the progress bar and tree view match none of these and keep an
        // empty text, as their cases expect.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            shown = label->text();
            // Status and version texts come from the network: never rich text.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            shown = button->text();
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            shown = line->text();
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
            shown = box->toPlainText();
        }
        EXPECT_EQ(shown, c.text);
    }
    // Both timers exist but have interval 0 and stay stopped until something starts them.
    for (const char* name : {"时钟1", "时钟2"}) {
        auto& timer = control<QTimer>(w, name);
        EXPECT_EQ(timer.interval(), 0);
        EXPECT_FALSE(timer.isActive());
    }
}

TEST_F(MainWindowTest, WindowAndResultListHaveTheFormLayout) {
    app::MainWindow& w = window();
    // 781 by 565 at 50, 50; the grab test's size check relies on the same size.
    EXPECT_EQ(w.geometry(), QRect(50, 50, 781, 565));
    EXPECT_FALSE(w.windowTitle().isEmpty());
    auto& view = control<QTreeView>(w, "超级列表框1");
    EXPECT_FALSE(view.rootIsDecorated());
    EXPECT_TRUE(view.uniformRowHeights());
    ASSERT_EQ(view.model()->columnCount(), 3);
    // Widths and headers pair up by column: 序号 50, 网址 250, 标题 200.
    const int widths[] = {50, 250, 200};
    const QString headers[] = {u(u8"序号"), u(u8"网址"), u(u8"标题")};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(view.columnWidth(column), widths[column]);
        EXPECT_EQ(view.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), headers[column]);
    }
}

TEST_F(MainWindowTest, ProgressBarWithMaximumZeroShowsEmptyNotBusy) {
    // A maximum of 0 must not reach Qt as a zero range; the bar keeps its minimum below its
    // maximum and its value at the minimum.
    app::ProgressBar& bar = window().progress_bar();
    auto check_empty = [&] {
        EXPECT_LT(bar.minimum(), bar.maximum()); // equal bounds would be Qt's busy animation
        EXPECT_EQ(bar.value(), bar.minimum());
    };
    check_empty();
    // Trace: maximum 4, then position 9 is clamped to 4 and the bar is full; maximum 0 drops the
    // position to 0 and the empty check passes again.
    bar.set_maximum(4);
    bar.set_position(9); // kept within the range, as the system control does
    EXPECT_EQ(bar.position(), 4);
    EXPECT_EQ(bar.value(), bar.maximum());
    bar.set_maximum(0);
    EXPECT_EQ(bar.position(), 0);
    check_empty();
}

TEST_F(MainWindowTest, BoxesReadAsGbkWithCrLfBetweenLines) {
    QPlainTextEdit& box = window().long_tail_box();
    // The edit splits lines at \n; box_text joins them with CR LF and converts to GBK.
    box.setPlainText(u(u8"甲\n\nb 한\n😀"));
    // 한 and the emoji are not in GBK and read as "?", as the system conversion gives.
    EXPECT_EQ(app::box_text(box), gbk(u8"甲\r\n\r\nb ?\r\n?"));

    struct Case {
        std::string written;
        std::string read;
    };
    // A lone LF and a lone CR both read back as CR LF; a NUL ends the text, so "a\0b" reads as
    // "a".
    for (const Case& c : {Case{"a\r\nb\r\n", "a\r\nb\r\n"}, Case{"a\nb", "a\r\nb"}, Case{"a\rb", "a\r\nb"},
                          Case{gbk(u8"长尾\r\n词"), gbk(u8"长尾\r\n词")}, Case{std::string("a\0b", 3), "a"}}) {
        app::set_box_text(box, c.written);
        EXPECT_EQ(app::box_text(box), c.read);
    }

    // Appending goes to the very end whatever the caret, and keeps what was there.
    app::set_box_text(box, "one\r\n");
    // With the caret at the start, the appends can only reach the end on their own.
    QTextCursor start = box.textCursor();
    start.movePosition(QTextCursor::Start);
    box.setTextCursor(start);
    app::append_box_text(box, gbk(u8"二\r\n"));
    app::append_box_text(box, "three\r\n");
    EXPECT_EQ(app::box_text(box), gbk(u8"one\r\n二\r\nthree\r\n"));
    EXPECT_TRUE(box.textCursor().atEnd());

    QLineEdit& pages_box = window().pages_box();
    // A full-width digit in GBK comes back from a line edit unchanged.
    app::set_box_text(pages_box, gbk(u8"３页"));
    EXPECT_EQ(app::box_text(pages_box), gbk(u8"３页"));
}

TEST_F(MainWindowTest, CreationRunsTheVersionCheckOnceBeforeInputAndAcceptsDrops) {
    // Each flag starts at the opposite of its expected value, so a hook that never ran fails every
    // check.
    int checks = 0;
    bool visible_during_check = true;
    bool drops_during_check = false;
    int expansions = 0;
    app::MainWindowHooks hooks;
    bool input_during_check = true;
    // Records the window's state at the moment the hook runs inside construction.
    hooks.check_version = [&](app::MainWindow& w) {
        ++checks;
        visible_during_check = w.isVisible();
        drops_during_check = w.acceptDrops();
        input_during_check = w.takes_input();
    };
    hooks.expand_keywords = [&](app::MainWindow&) { ++expansions; };
    app::MainWindow& w = make_window(std::move(hooks));
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(visible_during_check);
    EXPECT_TRUE(drops_during_check); // registered before the check runs
    EXPECT_FALSE(input_during_check);
    EXPECT_FALSE(w.takes_input()); // until the check says it has answered
    w.take_input();
    EXPECT_EQ(expansions, 0);
    // Every change of the main keyword box, a program's included, runs the expansion.
    app::set_box_text(w.main_keyword_box(), "a");
    w.main_keyword_box().insertPlainText(QStringLiteral("b"));
    EXPECT_EQ(expansions, 2);
}

TEST_F(MainWindowTest, FileDroppedOnTheWindowOrAnEditBoxFillsTheMainKeywordBox) {
    app::MainWindow& w = window();
    const QString path = QDir(directory.path()).filePath(u(u8"关键词.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Raw GBK bytes go to the file; after the drop the box must hold exactly these bytes.
    const std::string content = gbk(u8"主词一\r\n主词二");
    file.write(content.data(), static_cast<qint64>(content.size()));
    file.close();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    for (QWidget* target :
         {static_cast<QWidget*>(&w), w.long_tail_box().viewport(), static_cast<QWidget*>(&w.thread_count_box())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        w.main_keyword_box().clear();
        // The enter event has to be accepted, or Qt would not deliver the drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_EQ(app::box_text(w.main_keyword_box()), content);
        EXPECT_TRUE(w.long_tail_box().toPlainText().isEmpty()) << "the file went into the box under the cursor";
    }
}

TEST_F(MainWindowTest, GrabOfTheWindowShowsItsChineseTexts) {
    app::MainWindow& w = window();
    // The boxes, the result titles and the status all get GBK bytes, which the window shows as
    // Chinese.
    app::set_box_text(w.main_keyword_box(), gbk(u8"手机\r\n笔记本"));
    app::set_box_text(w.long_tail_box(), gbk(u8"手机报价\r\n手机壁纸\r\n笔记本电脑"));
    const std::pair<const char*, const char8_t*> sites[] = {{"http://www.example.com/", u8"示例网站 - 首页"},
                                                            {"http://shop.example.net/", u8"手机报价大全"},
                                                            {"http://news.example.org/", u8"笔记本电脑新闻"}};
    for (const auto& [site, title] : sites)
        w.results().append_row({std::to_string(w.results().row_count()), site, gbk(title)});
    w.set_status(gbk(u8"搜索开始， 已搜索到：3个网址"));
    w.progress_bar().set_maximum(3);
    w.progress_bar().set_position(3);
    w.show();
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    // The size is in device pixels: the logical 781 by 565 times the pixel ratio.
    ASSERT_EQ(image.size(), QSize(781, 565) * w.devicePixelRatio());
    // Saved for the README; the picture is checked by eye.
    EXPECT_TRUE(image.save(QDir::current().filePath(QStringLiteral("main_window.png"))));
    w.hide();
}

// Search disables itself; the focus must not fall on the next button (去重复), where a
// Space or Enter meant for something else would deduplicate the list.
TEST_F(MainWindowTest, AfterSearchTheFocusIsOnTheResultList) {
    app::MainWindow& w = window();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Space on the focused button clicks it, as a user's key would.
    w.search_button().setFocus();
    QTest::keyClick(&w.search_button(), Qt::Key_Space);
    EXPECT_FALSE(w.search_button().isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &w.result_view());
    w.hide();
}

// Each WindowSlot takes a place kept in the folder; the second live copy is offset by 30 in each
// direction.
TEST(WindowSlot, EachCopyRunningOpensItsWindowFurtherOn) {
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString();
    auto first = std::make_unique<app::WindowSlot>(path);
    const app::WindowSlot second(path);
    EXPECT_EQ(first->window_place(), QPoint(50, 50));
    EXPECT_EQ(second.window_place(), QPoint(80, 80));
    // A copy that ended gives its place back.
    first.reset();
    EXPECT_EQ(app::WindowSlot(path).window_place(), QPoint(50, 50));
    // No folder to hold places in: every copy at the form's place.
    EXPECT_EQ(app::WindowSlot(std::string()).window_place(), QPoint(50, 50));
}

} // namespace
