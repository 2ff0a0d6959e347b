/*
 * Reads a home page's title, building program and record numbers. page_facts decodes the body to
 * UTF-8 with the charset the head's Content-Type names, then runs static patterns over the text.
 * title_of takes the first title element, decodes its entities, blanks control characters and caps
 * its length. The ICP and public-security patterns use only their first match, rebuilt without the
 * spaces the page put inside it.
 */
#include "site_check/page_facts.h"

#include <QRegularExpression>
#include <QString>

#include <utility>

#include "page_reader/page_text.h"
#include "site_check/check_pattern.h"
#include "site_check/site_programs.h"

namespace site_check {

namespace {

// Counted in UTF-16 units after whitespace is collapsed: a 400-unit title keeps its first 300.
constexpr qsizetype TITLE_MOST = 300;

// The charset the answer's Content-Type names, lower-cased; empty when none.
std::string served_charset(std::string_view head) {
    static const QRegularExpression content_type = check_pattern(
        QStringLiteral(R"re(^Content-Type:[^\r\n]*?\bcharset\s*=\s*["']?([\w.:-]+))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Latin-1 maps each header byte to one character, so no byte fails to decode.
    const QString text = QString::fromLatin1(head.data(), static_cast<qsizetype>(head.size()));
    // No match gives an empty capture and so an empty string; a header line ending charset="GBK"
    // gives gbk.
    return content_type.match(text).captured(1).toLower().toStdString();
}

// The named entities titles use.
constexpr std::pair<const char*, char32_t> NAMED_ENTITIES[] = {
    {"amp", '&'},     {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", ' '},    {"middot", 0xB7},  {"mdash", 0x2014}, {"ndash", 0x2013}, {"copy", 0xA9}};

// The character an entity stands for; the entity itself when it is not one we know.
QString decode_entities(const QString& text) {
    static const QRegularExpression entity = check_pattern(QStringLiteral(R"re(&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,6});)re"));
    QString out;
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        // Copies the text between the previous entity and this one; from then moves past this
        // entity.
        out += QStringView(text).mid(from, found.capturedStart(0) - from);
        from = found.capturedEnd(0);
        const QString name = found.captured(1);
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        else
            for (const auto& [known, character] : NAMED_ENTITIES)
                if (name == QLatin1String(known))
                    code = character;
        // Zero (an unknown name, or a numeric zero), a code beyond Unicode or a surrogate keeps
        // the entity as written; a numeric reference of 65 becomes A.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            out += found.capturedView(0);
        else
            out += QString::fromUcs4(&code, 1);
    }
    // The text after the last entity, or all of it when none matched.
    out += QStringView(text).mid(from);
    return out;
}

QString title_of(const QString& page) {
    static const QRegularExpression title = check_pattern(QStringLiteral(R"re(<title\b[^>]*>(.*?)</title\s*>)re"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = title.match(page);
    if (!found.hasMatch())
        return {};
    // Whitespace is collapsed once here and again below, so characters blanked to spaces leave no
    // doubled or edge spaces.
    QString text = decode_entities(found.captured(1)).simplified();
    // No control characters (nor a stray byte-order mark) in a cell or a line of output.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter || c == QChar::ByteOrderMark)
            c = QLatin1Char(' ');
    return text.simplified().left(TITLE_MOST);
}

} // namespace

PageFacts page_facts(std::string_view head, std::string_view body) {
    static const QRegularExpression icp = check_pattern(
        QStringLiteral(R"re(([京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼])\s*ICP\s*([备证])\s*([0-9]{4,})\s*号(?:\s*-\s*([0-9]{1,3}))?)re"));
    static const QRegularExpression police = check_pattern(
        QStringLiteral(R"re(([京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼])\s*公网安备\s*([0-9]{8,})\s*号?)re"));
    // With no charset in the head, page_reader chooses the encoding.
    const std::string utf8 = page_reader::page_text_utf8(body, served_charset(head));
    const QString page = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    PageFacts facts;
    facts.title = title_of(page).toStdString();
    facts.program = site_program(page, head);
    // A page reading 京ICP备 12345678号 - 1 gives 京ICP备12345678号-1; the dash and suffix are added
    // only when the fourth group matched.
    if (const auto found = icp.match(page); found.hasMatch()) {
        QString number = found.captured(1) + QLatin1String("ICP") + found.captured(2) + found.captured(3) +
                         QStringLiteral("号");
        if (!found.captured(4).isEmpty())
            number += QLatin1Char('-') + found.captured(4);
        facts.icp = number.toStdString();
    }
    // The pattern makes the closing 号 optional, but the stored number always ends with it.
    if (const auto found = police.match(page); found.hasMatch())
        facts.police =
            QString(found.captured(1) + QStringLiteral("公网安备") + found.captured(2) + QStringLiteral("号")).toStdString();
    return facts;
}

} // namespace site_check
