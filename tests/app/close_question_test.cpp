/*
 * Tests what closing the main window does while its result list holds rows: the question asked,
 * how each answer saves, discards or keeps the window, and that a run keeps listing rows while the
 * question is open; a last test checks that Qt's standard buttons show Chinese text. The fixture
 * opens its own window, with an UnsavedRows journal watching that window's result list, in a
 * chosen program folder. Answers are queued through message_box_seam in the order the boxes will
 * appear, and the last shown box is read back. Each loop case drops the journal and then the
 * window before the next case opens new ones.
 */
#include "app/window/close_question.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include "app/result_list/unsaved_rows.h"
#include "app/startup/qt_translations.h"
#include "app/window/box_text.h"
#include "app/window/message_box.h"
#include "platform/file_io.h"
#include "window_fixture.h"

namespace {

using app::MessageAnswer;
using app_test::pump_until;

class CloseQuestionTest : public app_test::WindowTest {
protected:
    // The seam is reset on both ends, so an answer queued but never used by one test cannot answer
    // a box in the next.
    CloseQuestionTest() { app::message_box_seam::reset(); }
    ~CloseQuestionTest() override { app::message_box_seam::reset(); }

    // The callers reset unsaved_ and then own_window_ before opening another window, so the
    // journal never outlives the list it watches.
    app::MainWindow& open_window(const std::string& program_dir) {
        app::AppConfig c = config();
        c.run.program_dir = program_dir;
        c.run.settings = {harvest::Millis(2), harvest::Millis(20)};
        own_window_ = std::make_unique<app::MainWindow>(c);
        unsaved_ = std::make_unique<app::UnsavedRows>(own_window_->results(), program_dir);
        return *own_window_;
    }
    void add_rows(app::MainWindow& w, int count) {
        for (int i = 0; i < count; ++i)
            w.results().append_row({std::to_string(i), "http://s" + std::to_string(i) + ".example/", "T"});
    }
    std::string program_dir() const { return directory.path().toStdString(); }

    std::unique_ptr<app::MainWindow> own_window_;
    std::unique_ptr<app::UnsavedRows> unsaved_;
};

TEST_F(CloseQuestionTest, EachAnswerSavesDiscardsOrKeepsTheWindow) {
    struct Case {
        const char* name;
        MessageAnswer answer;
        bool save_can_write;
        bool closes;
        int rows_after;
        const char* results_file; // written by the answer, or nullptr
    };
    // The results file is numbered rows + 1, so saving the three rows writes 搜索结果4.txt.
    const Case cases[] = {
        {"yes saves and closes", MessageAnswer::yes, true, true, 0, "搜索结果4.txt"},
        {"yes whose save fails keeps the window", MessageAnswer::yes, false, false, 3, nullptr},
        {"no discards and closes", MessageAnswer::no, true, true, 0, nullptr},
        {"cancel keeps the window", MessageAnswer::cancel, true, false, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (!c.save_can_write) // a folder under a regular file: nothing can be written there
            QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
        // When the save must fail, the folder is dir/file/x, a path that runs through a regular
        // file.
        const std::string folder =
            c.save_can_write ? dir.path().toStdString() : dir.filePath(QStringLiteral("file/x")).toStdString();
        app::MainWindow& w = open_window(folder);
        add_rows(w, 3);
        int closed = 0;
        QObject::connect(&w, &app::MainWindow::closed, [&closed] { ++closed; });
        w.show();
        // Resetting after show leaves only the close's boxes counted. Two answers are queued:
        // first the question's, then OK for the save's own message. After No or Cancel the OK
        // stays queued until the reset further down.
        app::message_box_seam::reset();
        app::message_box_seam::set_next_answer(c.answer);
        app::message_box_seam::set_next_answer(MessageAnswer::ok); // the save's own message
        w.close();
        const app::ShownMessage question = app::message_box_seam::last_shown();
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        // Visibility tells whether the close went through: the window stays shown after Cancel or
        // after a failed save.
        EXPECT_EQ(w.isVisible(), !c.closes);
        EXPECT_EQ(w.results().row_count(), c.rows_after);
        if (c.results_file) {
            QFile file(dir.filePath(QString::fromUtf8(c.results_file)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll().toStdString(),
                      "http://s0.example/\r\nhttp://s1.example/\r\nhttp://s2.example/\r\n");
        } else {
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("搜索结果4.txt"))));
        }
        // finish writes the journal, so the journal check below reads the list as it stands after
        // the answer.
        unsaved_->finish();
        if (c.save_can_write) {
            // The journal holds what the list holds: nothing once saved or discarded.
            EXPECT_EQ(platform::read_file(app::journal_path(folder)).value_or("none").empty(), c.rows_after == 0);
        }
        // The first box was the question, with the count and three buttons.
        app::message_box_seam::reset();
        // Cancel keeps the window open, so a second close can show the question again for
        // inspection. The 3 in its text is the row count.
        app::message_box_seam::set_next_answer(MessageAnswer::cancel);
        if (!c.closes) {
            w.close();
            EXPECT_EQ(app::message_box_seam::last_shown().text, QStringLiteral("还有3个网址没有保存，是否保存？"));
            EXPECT_TRUE(app::message_box_seam::last_shown().cancel);
        }
        // The journal goes first, while the window whose list it watches still exists.
        unsaved_.reset();
        own_window_.reset();
    }
}

// With no rows there is nothing to lose: the window closes once and no box is shown at all.
TEST_F(CloseQuestionTest, AnEmptyListClosesAtOnce) {
    app::MainWindow& w = open_window(program_dir());
    int closed = 0;
    QObject::connect(&w, &app::MainWindow::closed, [&closed] { ++closed; });
    w.show();
    w.close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(app::message_box_seam::shown_count(), 0);
}

TEST_F(CloseQuestionTest, ARunGoesOnWhileTheQuestionIsOpen) {
    // Each page lists two sites named after its keyword and offset, so every page adds two
    // distinct rows.
    serve([](const std::string& word, int offset) {
        return app_test::result_page(
            {word + std::to_string(offset) + "a.example", word + std::to_string(offset) + "b.example"});
    });
    for (const MessageAnswer answer : {MessageAnswer::cancel, MessageAnswer::no, MessageAnswer::yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        QTemporaryDir dir;
        app::MainWindow& w = open_window(dir.path().toStdString());
        app::set_box_text(w.long_tail_box(), "k1\r\nk2\r\nk3");
        w.pages_box().setText(QStringLiteral("3"));
        w.search_button().click();
        // The first page's rows are listed before the close, so the question has something to
        // count.
        ASSERT_TRUE(pump_until([&] { return w.results().row_count() >= 2; }));
        int closed = 0;
        QObject::connect(&w, &app::MainWindow::closed, [&closed] { ++closed; });
        app::message_box_seam::reset();
        app::message_box_seam::set_next_answer(answer);
        app::message_box_seam::set_next_answer(MessageAnswer::ok);
        int rows_when_asked = 0;
        bool rows_came = false;
        // This runs while a box is open. Only the question carries a cancel button (the save's OK
        // message does not), and pumping the event loop there until two more rows arrive shows the
        // run was not held up by the box.
        app::message_box_seam::set_while_open([&](const app::ShownMessage& shown) {
            if (!shown.cancel)
                return;
            rows_when_asked = w.results().row_count();
            rows_came = pump_until([&] { return w.results().row_count() >= rows_when_asked + 2; });
        });
        w.close();
        EXPECT_TRUE(rows_came) << "the run listed rows while the question was open";
        EXPECT_EQ(closed, answer == MessageAnswer::cancel ? 0 : 1);
        if (answer == MessageAnswer::cancel) {
            EXPECT_GE(w.results().row_count(), rows_when_asked + 2);
        }
        // The run is stopped and waited for, so the next answer's case starts with no live run.
        w.stop_button().click();
        EXPECT_TRUE(runs_ended(w));
        app::message_box_seam::reset();
        unsaved_.reset();
        own_window_.reset();
    }
}

// The default locale is set to C, so the Chinese text can come only from the installed translator
// and not from the machine's locale.
TEST(QtTranslations, StandardButtonsAreChineseWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    QTranslator* translator = app::install_qt_translations();
    ASSERT_NE(translator, nullptr) << "qtbase_zh_CN.qm from qt6-translations-l10n";
    QMessageBox box(QMessageBox::Question, QStringLiteral("c"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    const auto shown = [&box](QMessageBox::StandardButton which) {
        QString text = box.button(which)->text();
        // Mnemonic marks are stripped, whether written as a trailing "(&Y)" or as a lone "&".
        return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
    };
    EXPECT_EQ(shown(QMessageBox::Yes), QStringLiteral("是"));
    EXPECT_EQ(shown(QMessageBox::No), QStringLiteral("否"));
    EXPECT_EQ(shown(QMessageBox::Cancel), QStringLiteral("取消"));
    EXPECT_EQ(shown(QMessageBox::Ok), QStringLiteral("确定"));
    // The translator is removed and the locale restored, so later tests see Qt as it was.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
}

} // namespace
