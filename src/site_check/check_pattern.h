#pragma once

// Every pattern of the site check is made here: on Windows Qt then matches them without
// PCRE2's JIT (platform/qt_regex.h says why).

#include <QRegularExpression>
#include <QString>

namespace site_check {

QRegularExpression check_pattern(const QString& text, QRegularExpression::PatternOptions options = {});

} // namespace site_check
