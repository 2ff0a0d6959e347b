/*
 * Each pattern is built only after the JIT switch is called, so every site-check pattern follows
 * it.
 */
#include "site_check/check_pattern.h"

#include "platform/qt_regex.h"

namespace site_check {

QRegularExpression check_pattern(const QString& text, QRegularExpression::PatternOptions options) {
    platform::keep_qt_regex_off_jit();
    return QRegularExpression(text, options);
}

} // namespace site_check
