/*
 * Reads one top-level string member of a JSON object held in GBK text. The text is converted to
 * UTF-8 and parsed by Qt, and the member's value is rebuilt as GBK one code point at a time.
 */
#include "harvest/json_member.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include "text/code_page.h"

namespace harvest {

std::optional<std::string> json_string_member(std::string_view json, std::string_view name, Unspellable unspellable) {
    const std::string utf8 = text::ansi_to_utf8(json);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value =
        document.object().value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (!value.isString())
        return std::nullopt;
    const QString decoded = value.toString();
    std::string gbk;
    gbk.reserve(static_cast<std::size_t>(decoded.size()));
    // toUcs4 joins surrogate pairs, so a character outside the BMP reaches code_point_to_gbk as
    // one code point.
    for (const char32_t code_point : decoded.toUcs4())
        gbk += code_point_to_gbk(code_point, unspellable);
    return gbk;
}

} // namespace harvest
