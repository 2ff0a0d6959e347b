#pragma once

// Edit boxes read and written as GBK texts, as the program sees them: lines of a
// multi-line box are joined by CR LF, and characters GBK lacks read as "?".

#include <string>
#include <string_view>

class QLineEdit;
class QPlainTextEdit;

namespace app {

std::string box_text(const QPlainTextEdit& box);
std::string box_text(const QLineEdit& box);

// Replaces the whole text; CR LF, lone LF and lone CR all end a line.
void set_box_text(QPlainTextEdit& box, std::string_view gbk);
void set_box_text(QLineEdit& box, std::string_view gbk);

// Inserts `gbk` at the very end, moves the caret there and scrolls it into view;
// what the box holds is never replaced.
void append_box_text(QPlainTextEdit& box, std::string_view gbk);

// Inserts `gbk` at the very end, after a line break when the box's last line lacks one,
// and leaves the caret, the selection and the scrolled place as they were.
void append_box_text_behind(QPlainTextEdit& box, std::string_view gbk);

} // namespace app
