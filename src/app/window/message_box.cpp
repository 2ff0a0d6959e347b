/*
 * Shows the program's message boxes without blocking, each answer arriving through a callback.
 * open_box first asks a process-wide seam, and only when the seam gives nothing opens an
 * application-modal QMessageBox that deletes itself once finished. The seam holds queued answers,
 * the last message, a count and two hooks; while answers are queued or an unanswered handler is
 * set, no real box appears. The message_box_seam functions fill and read that state.
 */
#include "app/window/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <deque>
#include <optional>
#include <utility>

namespace app {

namespace {

// Only the UI thread shows boxes, so the seam needs no lock.
struct Seam {
    // Answers taken first in, first out, one for each box shown.
    std::deque<MessageAnswer> answers;
    ShownMessage last;
    int shown = 0;
    // Called after an answer has been taken from the queue.
    std::function<void(const ShownMessage&)> while_open;
    // Called when the queue is empty; the box then counts as closed without a button.
    std::function<void(const ShownMessage&)> unanswered;
};

Seam& seam() {
    static Seam instance;
    return instance;
}

// What closing the box without a button gives.
MessageAnswer closed_answer(const ShownMessage& message) {
    // An Ok-only box gives ok, a Yes/No box gives no, and a Yes/No/Cancel box gives cancel.
    if (!message.yes_no)
        return MessageAnswer::ok;
    return message.cancel ? MessageAnswer::cancel : MessageAnswer::no;
}

std::optional<MessageAnswer> answer_through_seam(const ShownMessage& message) {
    Seam& s = seam();
    // An empty queue with no unanswered handler gives nothing, and a real box opens.
    if (s.answers.empty()) {
        if (!s.unanswered)
            return std::nullopt;
        s.last = message;
        ++s.shown;
        // Copied before the call, as while_open is below, so the handler may replace itself.
        const auto handler = s.unanswered;
        handler(message);
        return closed_answer(message);
    }
    const MessageAnswer answer = s.answers.front();
    s.answers.pop_front();
    s.last = message;
    ++s.shown;
    if (s.while_open) {
        // A copy: the hook may replace itself.
        const auto hook = s.while_open;
        hook(message);
    }
    return answer;
}

MessageAnswer answer_of(QMessageBox::StandardButton button, const ShownMessage& message) {
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::ok;
    case QMessageBox::Yes:
        return MessageAnswer::yes;
    case QMessageBox::No:
        return MessageAnswer::no;
    case QMessageBox::Cancel:
        return MessageAnswer::cancel;
    default:
        // Any button other than these four reads as a close without a button.
        return closed_answer(message);
    }
}

// The box through the seam, or a real one, modal over every window, that deletes itself
// once answered.
void open_box(QWidget* parent, QMessageBox::Icon icon, const ShownMessage& message,
              QMessageBox::StandardButtons buttons, std::function<void(MessageAnswer)> answered) {
    if (const auto answer = answer_through_seam(message)) {
        if (answered)
            answered(*answer);
        return;
    }
    // ApplicationModal blocks every window, not only the parent, and WA_DeleteOnClose frees the
    // box once it closes, so nothing else has to delete it.
    auto* box = new QMessageBox(icon, message.caption, message.text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Connected with the box as context, so the connection ends with the box. The lambda holds
    // copies of the message and the callback, and the callback may be empty.
    QObject::connect(box, &QDialog::finished, box, [box, message, answered = std::move(answered)] {
        // No clicked button gives the closed answer for this kind of box.
        const QAbstractButton* clicked = box->clickedButton();
        const MessageAnswer answer =
            clicked ? answer_of(box->standardButton(const_cast<QAbstractButton*>(clicked)), message)
                    : closed_answer(message);
        if (answered)
            answered(answer);
    });
    box->show();
}

} // namespace

void show_information(QWidget* parent, const QString& caption, const QString& text, std::function<void()> closed) {
    // yes_no is false, so a box closed without a button still reads as ok, and closed runs
    // whatever the answer.
    open_box(parent, QMessageBox::NoIcon, {caption, text, false}, QMessageBox::Ok,
             [closed = std::move(closed)](MessageAnswer) {
                 if (closed)
                     closed();
             });
}

void ask_yes_no(QWidget* parent, const QString& caption, const QString& text, std::function<void(bool)> answered) {
    // Any answer other than Yes, including a close without a button, gives false.
    open_box(parent, QMessageBox::Question, {caption, text, true}, QMessageBox::Yes | QMessageBox::No,
             [answered = std::move(answered)](MessageAnswer answer) { answered(answer == MessageAnswer::yes); });
}

void ask_yes_no_cancel(QWidget* parent, const QString& caption, const QString& text,
                       std::function<void(MessageAnswer)> answered) {
    // With cancel set, a close without a button gives cancel rather than no.
    open_box(parent, QMessageBox::Question, {caption, text, true, true},
             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, std::move(answered));
}

namespace message_box_seam {

void set_next_answer(MessageAnswer answer) {
    seam().answers.push_back(answer);
}

int pending_answers() {
    return static_cast<int>(seam().answers.size());
}

ShownMessage last_shown() {
    return seam().last;
}

int shown_count() {
    return seam().shown;
}

void set_while_open(std::function<void(const ShownMessage&)> hook) {
    seam().while_open = std::move(hook);
}

// Returns the previous handler so that a caller can put it back.
std::function<void(const ShownMessage&)> set_unanswered(std::function<void(const ShownMessage&)> handler) {
    return std::exchange(seam().unanswered, std::move(handler));
}

// Answers, the last message, the count and while_open start over, while the unanswered handler is
// kept across the reset.
void reset() {
    auto unanswered = std::move(seam().unanswered);
    seam() = Seam{};
    seam().unanswered = std::move(unanswered);
}

} // namespace message_box_seam

} // namespace app
