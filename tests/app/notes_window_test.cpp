/*
 * Checks the notes window: its title, place and size, each label and button by object name with
 * its text and geometry, labels as plain text, and the description's length as GBK with CR LF. Its
 * buttons open the two addresses given to the constructor, recorded through OpenedUrls in click
 * order. The tooltip shows the program folder literally, and show_notes_window opens the window
 * application-modal, returns at once, and lets it delete itself once closed.
 */
#include "app/window/notes_window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "opened_urls.h"
#include "support/gbk_literal.h"
#include "support/pump_until.h"

namespace {

using test_support::gbk;

using app_test::OpenedUrls;

// Returns null when no child of that type has the name; callers turn that into a failure with
// ASSERT_NE.
template <class Widget> Widget* child(const QWidget& window, const char* name) {
    return window.findChild<Widget*>(QString::fromUtf8(name));
}

TEST(NotesWindow, ControlsStandWhereTheFormPutsThem) {
    // The constructor takes the tutorial address, the subscription address and the program folder;
    // the title stays empty.
    app::NotesWindow window("http://home.test/", "http://list.test/cgi-bin/qf_invite?id=7", "/tmp");
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_EQ(window.pos(), QPoint(50, 50));
    EXPECT_EQ(window.size(), QSize(507, 275));

    struct Control {
        const char* name;
        bool is_button;
        QString text;
        QRect geometry;
    };
    // Blank lines and single-space lines are part of the expected description.
    const QString description =
        QString::fromUtf8(u8"\n本软件主要是根据关键字采集相关百度网址,它具有如下特点:\n\n \n\n"
                          u8"1.可根据主关键字自动生成长尾关键词,程序默认根据长尾关键字进行采集,提高效率.\n\n \n\n"
                          u8"2.多线程采集,速度更快,可自定义线程数.\n\n \n\n"
                          u8"3.自动过滤已定义好的域名,以提高后续工作效率,可去重复,可一键保存\n");
    const std::vector<Control> controls = {
        {"标签2", false, QStringLiteral("说明:"), {8, 8, 56, 24}},
        {"标签1", false, description, {8, 32, 472, 184}},
        {"按钮2", true, QStringLiteral("使 用 教 程"), {48, 216, 160, 32}},
        {"按钮1", true, QStringLiteral("订阅邮件免费获得商业软件内测资格"), {272, 216, 216, 32}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = nullptr;
        if (c.is_button) {
            auto* button = child<QPushButton>(window, c.name);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), c.text);
            widget = button;
        } else {
            auto* label = child<QLabel>(window, c.name);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), c.text);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            widget = label;
        }
        EXPECT_EQ(widget->geometry(), c.geometry);
    }
    // The description as the form holds it: 260 bytes of GBK with CR LF.
    QString crlf = description;
    EXPECT_EQ(gbk(std::u8string(reinterpret_cast<const char8_t*>(
                      crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8().constData())))
                  .size(),
              260u);
}

TEST(NotesWindow, ButtonsOpenTheirPages) {
    // Collects the URLs the buttons open, in the order they were opened.
    OpenedUrls opened;
    app::NotesWindow window("http://home.test/", "http://list.test/cgi-bin/qf_invite?id=7", "/tmp");
    child<QPushButton>(window, "按钮2")->click();
    child<QPushButton>(window, "按钮1")->click();
    EXPECT_EQ(opened.urls, QStringList({QStringLiteral("http://home.test/"),
                                        QStringLiteral("http://list.test/cgi-bin/qf_invite?id=7")}));
}

TEST(NotesWindow, TooltipNamesTheProgramFolderAsPlainText) {
    // A folder name that looks like markup is shown as it is.
    app::NotesWindow window("http://home.test/", "http://list.test/", gbk(u8"/home/李/<b>x</b>"));
    QTextDocument shown;
    // The tooltip is parsed as HTML; reading "<b>x</b>" back as text shows the folder name was
    // escaped.
    shown.setHtml(window.toolTip());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("排除网址.txt 和搜索结果保存在：/home/李/<b>x</b>"));
}

TEST(NotesWindow, OpensModallyWithoutWaitingAndGoesWhenClosed) {
    OpenedUrls opened;
    QWidget main_window;
    main_window.show();
    app::show_notes_window(&main_window, "http://home.test/", "http://list.test/", "/tmp");
    // The call has already returned with the window open, so it is found as the active modal
    // widget.
    const QPointer<app::NotesWindow> notes = qobject_cast<app::NotesWindow*>(QApplication::activeModalWidget());
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->isModal());
    EXPECT_EQ(notes->windowModality(), Qt::ApplicationModal);
    child<QPushButton>(*notes, "按钮2")->click();
    // The one click before closing gives one URL; pump_until then waits for the window's deferred
    // deletion.
    notes->close();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QStringLiteral("http://home.test/"));
    EXPECT_TRUE(test_support::pump_until([&] { return notes.isNull(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
