/*
 * Exercises the message-box seam under the guard main.cpp installs for boxes that have no queued
 * answer. An unanswered box adds a non-fatal failure naming its text and acts as closed:
 * ask_yes_no's callback gets false and ask_yes_no_cancel's gets cancel. A queued answer still
 * reaches the callback, and reset clears queued state but keeps the guard. With the guard turned
 * off, a real QMessageBox opens without blocking and answers through its button; an export with no
 * queued file choice fails the same way and writes nothing.
 */
#include "app/window/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>

#include "app/result_list/export_command.h"
#include "support/pump_until.h"

// The test program answers every box no test queued an answer for (main.cpp): the
// test that meets one fails, naming the box, and runs on instead of waiting for a click.

namespace {

namespace seam = app::message_box_seam;
using app::MessageAnswer;

class UnansweredBoxes : public testing::Test {
protected:
    // Resetting on both sides keeps queued answers and counts from one test out of the next.
    UnansweredBoxes() { seam::reset(); }
    ~UnansweredBoxes() override {
        seam::reset();
        app::export_seam::reset();
    }

    // True only when no modal widget is active and no visible top-level QMessageBox exists.
    static bool no_box_on_screen() {
        if (QApplication::activeModalWidget())
            return false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
                return false;
        return true;
    }
};

// Statements inside EXPECT_NONFATAL_FAILURE may only touch statics.
MessageAnswer answer;
bool yes;

TEST_F(UnansweredBoxes, EachKindFailsTheTestNamingItsTextAndCountsAsClosed) {
    EXPECT_NONFATAL_FAILURE(app::show_information(nullptr, QStringLiteral("提示"), QStringLiteral("保存成功")),
                            "保存成功");
    // The unanswered box still counts as shown.
    EXPECT_EQ(seam::shown_count(), 1);

    yes = true;
    EXPECT_NONFATAL_FAILURE(
        app::ask_yes_no(nullptr, QStringLiteral("提示"), QStringLiteral("是否打开"), [](bool said) { yes = said; }),
        "是否打开");
    // yes was set to true first, so false shows the callback ran with a no.
    EXPECT_FALSE(yes);

    answer = MessageAnswer::yes;
    EXPECT_NONFATAL_FAILURE(app::ask_yes_no_cancel(nullptr, QStringLiteral("提示"), QStringLiteral("是否保存"),
                                                   [](MessageAnswer said) { answer = said; }),
                            "是否保存");
    EXPECT_EQ(answer, MessageAnswer::cancel);
    // last_shown records the box even though none appeared.
    EXPECT_EQ(seam::last_shown().text, QStringLiteral("是否保存"));
    EXPECT_EQ(seam::shown_count(), 3);
    EXPECT_TRUE(no_box_on_screen());
}

TEST_F(UnansweredBoxes, AQueuedAnswerStillWinsAndResetKeepsTheGuard) {
    seam::set_next_answer(MessageAnswer::yes);
    yes = false;
    app::ask_yes_no(nullptr, QStringLiteral("提示"), QStringLiteral("是否打开"), [](bool said) { yes = said; });
    EXPECT_TRUE(yes);
    seam::reset();
    EXPECT_NONFATAL_FAILURE(app::ask_yes_no_cancel(nullptr, QStringLiteral("提示"), QStringLiteral("再问"),
                                                   [](MessageAnswer said) { answer = said; }),
                            "再问");
    EXPECT_TRUE(no_box_on_screen());
}

TEST_F(UnansweredBoxes, ARealBoxReturnsAtOnceAndItsButtonAnswersLater) {
    // An empty handler turns the guard off; the previous one is returned and put back at the end.
    const auto guard = seam::set_unanswered({});
    std::optional<bool> said;
    app::ask_yes_no(nullptr, QStringLiteral("提示"), QStringLiteral("<b>是否</b>"), [&](bool answer_yes) { said = answer_yes; });
    EXPECT_FALSE(said); // open, not answered: the call did not wait
    const QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    // Markup in the text is shown literally, not rendered.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("<b>是否</b>"));
    box->button(QMessageBox::Yes)->click();
    EXPECT_EQ(said, true);
    EXPECT_TRUE(test_support::pump_until([&] { return box.isNull(); })); // it deletes itself
    seam::set_unanswered(guard);
    EXPECT_TRUE(no_box_on_screen());
}

TEST_F(UnansweredBoxes, ExportWithoutAQueuedChoiceFailsAndWritesNothing) {
    // Static, since the statement inside EXPECT_NONFATAL_FAILURE may only touch statics; the path
    // does not exist.
    static const auto keys = std::make_shared<const results::DomainKeys>("/nonexistent/list.dat");
    EXPECT_NONFATAL_FAILURE(
        app::export_results(nullptr, {results::ResultRow{"1", "http://a.cn/", "t"}}, "/nonexistent", keys),
        "file dialog");
    EXPECT_EQ(seam::shown_count(), 0); // cancelled before anything was written or told
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
