#pragma once

// The widgets' border: GBK texts of the program as the Unicode strings Qt shows, and
// back. The one place the two meet.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "platform/utf16_conversion.h"
#include "platform/file_io.h"

namespace app {

inline QString gbk_to_qstring(std::string_view gbk) {
    const std::u16string utf16 = platform::to_utf16(gbk, platform::CodePage::gbk);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

// Unicode text of a widget as GBK: characters GBK lacks read as "?", and text after a
// zero character is dropped.
inline std::string qstring_to_gbk(const QString& text) {
    const std::u16string_view utf16(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    std::string gbk = platform::from_utf16(utf16, platform::CodePage::gbk);
    gbk.resize(std::string_view(gbk.c_str()).size());
    return gbk;
}

// A multi-line GBK text (CR LF between lines) as Qt's widgets hold it: LF between lines.
inline QString gbk_lines_to_qstring(std::string_view gbk) {
    QString text = gbk_to_qstring(gbk);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A GBK path for a file name the system or a dialog gave in Unicode; nothing when GBK
// cannot spell it, so that a lossy conversion never names some other file.
inline std::optional<std::string> gbk_file_path(const QString& local_path) {
    const std::string native = local_path.toStdString();
    std::string path = platform::from_native_path(native);
    if (platform::to_native_path(path) != native)
        return std::nullopt;
    return path;
}

} // namespace app
