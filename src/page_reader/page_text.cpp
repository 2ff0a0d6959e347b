#include "page_reader/page_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <QStringDecoder>

#include "platform/charset_decoding.h"

namespace page_reader {

namespace {

// Where a page declares its charset: browsers look at the start of the page.
constexpr std::size_t DECLARATION_SCAN_BYTES = 64 * 1024;

bool is_charset_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

// ASCII letters only, without the locale's tolower call per byte: this runs over the
// first 64 KB of every page a site check reads.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A page that declares nothing and is no UTF-8 is Chinese in GB18030 as a rule; one
// whose high bytes mostly stand alone before ASCII letters is a Western page
// ("Not\xEDcias"), which no Chinese text looks like (GB2312's trail bytes are all high).
bool reads_as_latin(std::string_view bytes) {
    std::size_t high = 0, alone = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
            continue;
        ++high;
        if (i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) < 0x80) {
            ++alone;
        } else {
            ++i; // a double-byte pair
            ++high;
        }
    }
    return high > 0 && alone * 2 > high;
}

} // namespace

std::string declared_charset(std::string_view bytes) {
    const std::string head = lower(bytes.substr(0, DECLARATION_SCAN_BYTES));
    for (std::size_t at = head.find("charset"); at != std::string::npos; at = head.find("charset", at + 1)) {
        std::size_t i = at + 7;
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
            ++i;
        if (i >= head.size() || head[i] != '=')
            continue;
        ++i;
        while (i < head.size() && (head[i] == ' ' || head[i] == '"' || head[i] == '\''))
            ++i;
        std::size_t end = i;
        while (end < head.size() && is_charset_char(head[end]))
            ++end;
        if (end > i)
            return head.substr(i, end - i);
    }
    return {};
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, code = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, code = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, code = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (t & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::string page_text_utf8(std::string_view bytes, std::string_view served_charset) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return page_text_utf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const QStringDecoder::Encoding encoding =
            bytes[0] == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        QStringDecoder decoder(encoding);
        const QString text = decoder(QByteArrayView(bytes.substr(2)));
        const QByteArray utf8 = text.toUtf8();
        return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    std::string charset = served_charset.empty() ? declared_charset(bytes) : std::string(served_charset);
    // Pages that say GB2312 or GBK are written by the GBK-era tools, and often carry
    // characters only GB18030 names: decode them as the superset.
    if (charset == "gb2312" || charset == "gbk" || charset == "x-gbk" || charset == "cp936")
        charset = "gb18030";
    // A page that says UTF-16 in bytes that carry no BOM is ASCII-compatible in practice.
    if (charset.starts_with("utf-16"))
        charset = "utf-8";
    if (charset == "utf-8" || charset == "utf8") {
        if (is_valid_utf8(bytes))
            return std::string(bytes);
        return platform::charset_to_utf8("utf-8", bytes).value_or(std::string());
    }
    if (!charset.empty())
        if (std::optional<std::string> text = platform::charset_to_utf8(charset, bytes))
            return std::move(*text);
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    if (reads_as_latin(bytes))
        return platform::charset_to_utf8("windows-1252", bytes).value_or(std::string());
    return platform::charset_to_utf8("gb18030", bytes).value_or(std::string());
}

} // namespace page_reader
