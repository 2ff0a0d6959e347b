#include "app/window/message_box.h"

#include <QMessageBox>

#include <deque>
#include <optional>
#include <utility>

namespace app {

namespace {

// Only the UI thread shows boxes, so the seam needs no lock.
struct Seam {
    std::deque<MessageAnswer> answers;
    ShownMessage last;
    int shown = 0;
    std::function<void(const ShownMessage&)> while_open;
    std::function<void(const ShownMessage&)> unanswered;
};

Seam& seam() {
    static Seam instance;
    return instance;
}

// What closing the box without a button gives.
MessageAnswer closed_answer(const ShownMessage& message) {
    if (!message.yes_no)
        return MessageAnswer::ok;
    return message.cancel ? MessageAnswer::cancel : MessageAnswer::no;
}

std::optional<MessageAnswer> answer_through_seam(const ShownMessage& message) {
    Seam& s = seam();
    if (s.answers.empty()) {
        if (!s.unanswered)
            return std::nullopt;
        s.last = message;
        ++s.shown;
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

QMessageBox::StandardButton run_box(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void show_information(QWidget* parent, const QString& caption, const QString& text) {
    if (answer_through_seam({caption, text, false}))
        return;
    run_box(parent, QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
}

bool ask_yes_no(QWidget* parent, const QString& caption, const QString& text) {
    if (const auto answer = answer_through_seam({caption, text, true}))
        return *answer == MessageAnswer::yes;
    return run_box(parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

MessageAnswer ask_yes_no_cancel(QWidget* parent, const QString& caption, const QString& text) {
    if (const auto answer = answer_through_seam({caption, text, true, true}))
        return *answer;
    switch (run_box(parent, QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return MessageAnswer::yes;
    case QMessageBox::No:
        return MessageAnswer::no;
    default:
        return MessageAnswer::cancel;
    }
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

void set_unanswered(std::function<void(const ShownMessage&)> handler) {
    seam().unanswered = std::move(handler);
}

void reset() {
    auto unanswered = std::move(seam().unanswered);
    seam() = Seam{};
    seam().unanswered = std::move(unanswered);
}

} // namespace message_box_seam

} // namespace app
