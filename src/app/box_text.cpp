/*
 * Moves text between GBK byte strings and Qt edit boxes. Reading takes the box's UTF-16 text
 * through qstring_to_gbk, and multi-line boxes turn each LF back into CR LF first. Writing decodes
 * text::up_to_zero of the GBK and, for multi-line boxes, turns CR LF and lone CR into Qt's LF.
 */
#include "app/box_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "app/gbk_qstring.h"
#include "text/gbk.h"

namespace app {

namespace {

// Qt keeps one line break character, LF; the program's texts use CR LF.
QString with_qt_line_ends(std::string_view gbk) {
    QString text = gbk_to_qstring(text::up_to_zero(gbk));
    // CR LF goes first so the pair becomes one LF: "a\r\nb" gives "a\nb", while the reverse order
    // would give "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

std::string qstring_to_gbk(const QString& text) {
    // The QString's UTF-16 units are viewed in place, not copied, and then converted to the GBK
    // code page.
    const std::u16string_view utf16(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    return std::string(text::up_to_zero(platform::from_utf16(utf16, platform::CodePage::gbk)));
}

std::string box_text(const QPlainTextEdit& box) {
    QString text = box.toPlainText();
    // This undoes with_qt_line_ends, except that a lone CR read in earlier comes back as CR LF.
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
    // The cursor moves to the end first, so the insert appends instead of landing at the user's
    // caret; ensureCursorVisible then scrolls to the new text.
    QTextCursor cursor = box.textCursor();
    cursor.movePosition(QTextCursor::End);
    box.setTextCursor(cursor);
    box.insertPlainText(with_qt_line_ends(gbk));
    box.ensureCursorVisible();
}

} // namespace app
