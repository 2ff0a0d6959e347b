#pragma once

// The widgets' border: GBK texts of the program as the Unicode strings Qt shows.

#include <QString>

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace app {

inline QString gbk_to_qstring(std::string_view gbk) {
    const std::u16string utf16 = platform::to_utf16(gbk, platform::CodePage::gbk);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

// A multi-line GBK text (CR LF between lines) as Qt's widgets hold it: LF between lines.
inline QString gbk_lines_to_qstring(std::string_view gbk) {
    QString text = gbk_to_qstring(gbk);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace app
