#include "app/window/box_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/window/gbk_qstring.h"
#include "text/gbk.h"

namespace app {

namespace {

// Qt keeps one line break character, LF; the program's texts use CR LF.
QString with_qt_line_ends(std::string_view gbk) {
    QString text = gbk_to_qstring(text::up_to_zero(gbk));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

std::string box_text(const QPlainTextEdit& box) {
    QString text = box.toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return qstring_to_gbk(text);
}

std::string box_text(const QLineEdit& box) {
    return qstring_to_gbk(box.text());
}

void set_box_text(QPlainTextEdit& box, std::string_view gbk) {
    box.setPlainText(with_qt_line_ends(gbk));
}

void set_box_text(QLineEdit& box, std::string_view gbk) {
    box.setText(gbk_to_qstring(text::up_to_zero(gbk)));
}

void append_box_text(QPlainTextEdit& box, std::string_view gbk) {
    QTextCursor cursor = box.textCursor();
    cursor.movePosition(QTextCursor::End);
    box.setTextCursor(cursor);
    box.insertPlainText(with_qt_line_ends(gbk));
    box.ensureCursorVisible();
}

void append_box_text_behind(QPlainTextEdit& box, std::string_view gbk) {
    QString text = with_qt_line_ends(gbk);
    if (text.isEmpty())
        return;
    // A block's length counts its line end: more than 1 means the last line holds text.
    if (box.document()->lastBlock().length() > 1)
        text.prepend(QLatin1Char('\n'));
    // Positions, not a cursor: a copy of the box's cursor would move with the insertion.
    const int anchor = box.textCursor().anchor();
    const int position = box.textCursor().position();
    const int across = box.horizontalScrollBar()->value();
    const int down = box.verticalScrollBar()->value();
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // A caret at the very end moves along with what is inserted there: put it back.
    if (box.textCursor().anchor() != anchor || box.textCursor().position() != position) {
        QTextCursor caret = box.textCursor();
        caret.setPosition(anchor);
        caret.setPosition(position, QTextCursor::KeepAnchor);
        box.setTextCursor(caret);
        box.horizontalScrollBar()->setValue(across);
        box.verticalScrollBar()->setValue(down);
    }
}

} // namespace app
