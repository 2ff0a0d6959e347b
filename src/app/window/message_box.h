#pragma once

// Modal message boxes that do not wait: each is opened and the call returns at once; its
// answer comes to a callback when the user closes it, while the UI thread goes on with
// its events. A seam for tests: a test queues the answer the next box gets, and the box
// is then recorded and answered, its callback run, before the call returns, without
// being shown. A test program also says what happens to a box nobody queued an answer
// for, so that an unexpected box fails its test instead of waiting for a click that
// never comes.

#include <QString>

#include <functional>

class QWidget;

namespace app {

enum class MessageAnswer { ok, yes, no, cancel };

struct ShownMessage {
    QString caption;
    QString text;
    bool yes_no = false;
    bool cancel = false; // a Cancel button beside Yes and No
};

// Opens an information box with an OK button; `closed`, if any, runs once it is closed.
// Texts are shown as plain text.
void show_information(QWidget* parent, const QString& caption, const QString& text,
                      std::function<void()> closed = {});
// Opens a question box with Yes and No; `answered(true)` for Yes, false for No.
void ask_yes_no(QWidget* parent, const QString& caption, const QString& text, std::function<void(bool)> answered);
// Opens a question box with Yes, No and Cancel; closing the box counts as Cancel.
void ask_yes_no_cancel(QWidget* parent, const QString& caption, const QString& text,
                       std::function<void(MessageAnswer)> answered);

namespace message_box_seam {
void set_next_answer(MessageAnswer answer); // the next box takes this answer without showing
int pending_answers();
ShownMessage last_shown(); // the last box answered through the seam
int shown_count();         // boxes answered through the seam so far
// Runs while a box answered through the seam stands "open", before it is answered:
// a test does there what a user or a running harvest could do meanwhile.
void set_while_open(std::function<void(const ShownMessage&)> hook);
// Runs in place of a real box when no answer is queued; the box then counts as closed
// (OK, No or Cancel) and is recorded like an answered one. Without it such a box is shown.
// Returns the handler it replaces.
std::function<void(const ShownMessage&)> set_unanswered(std::function<void(const ShownMessage&)> handler);
void reset(); // drops the answers and the hook; keeps the handler of unanswered boxes
} // namespace message_box_seam

} // namespace app
