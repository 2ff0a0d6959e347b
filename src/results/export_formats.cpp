/*
 * Formats rows as CSV, JSON Lines or clipboard text, each built by walking export_columns and
 * switching on the kind of each cell. Row texts arrive in GBK. CSV in GBK writes them as they are,
 * while UTF-8 output converts them with append_utf8. Each column's last conversion is remembered
 * in a ConversionMemo, so a run of rows repeating a text converts it once. Counts of 0 are written
 * as empty fields in CSV and as null in JSON.
 */
#include "results/export_formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/utf16_conversion.h"
#include "results/export_columns.h"
#include "text/code_page.h"

namespace results {

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void append_number(std::string& out, int number) {
    // Sixteen characters are more than any int needs; INT_MIN takes eleven.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

bool needs_csv_quotes(std::string_view field, char separator = ',') {
    for (char c : field)
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void append_csv_field(std::string& out, std::string_view field) {
    append_delimited_field(out, field, ',');
}

// Whether a field is written as it stands in either code page: ASCII, without a comma,
// a quote, CR or LF. Eight bytes at a time, since most fields are plain addresses.
bool is_plain_csv(std::string_view field) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // XOR makes any byte equal to c zero. (x - ones) & ~x & highs is nonzero exactly when some
    // byte of x is zero. For ',' (0x2C), a matching byte becomes 0x00, borrows to 0xFF, and keeps
    // its high bit.
    const auto has_byte = [](std::uint64_t word, unsigned char c) {
        const std::uint64_t x = word ^ (ones * c);
        return ((x - ones) & ~x & highs) != 0;
    };
    std::size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes without an aligned load. Byte order does not matter, since
        // every byte is tested.
        std::memcpy(&word, field.data() + i, 8);
        // Any byte with its high bit set ends the plain case first, so only ASCII words reach the
        // byte tests.
        if ((word & highs) || has_byte(word, ',') || has_byte(word, '"') || has_byte(word, '\r') ||
            has_byte(word, '\n'))
            return false;
    }
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (static_cast<unsigned char>(c) >= 0x80 || c == ',' || c == '"' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

void append_csv_text(std::string& out, std::string_view gbk, bool utf8, ConvertedText& last) {
    if (is_plain_csv(gbk)) {
        out += gbk;
        return;
    }
    // For GBK output, or ASCII text, the bytes are written as they stand, quoted only as needed.
    if (!utf8 || is_ascii(gbk)) {
        append_csv_field(out, gbk);
        return;
    }
    // The memo is redone only when this column's text differs from the previous row's. Quoting is
    // decided on the converted text, and the quoted result is what the memo keeps.
    if (gbk != last.gbk) {
        last.gbk.assign(gbk);
        last.written.clear();
        append_utf8(last.written, gbk);
        if (needs_csv_quotes(last.written)) {
            std::string field;
            append_csv_field(field, last.written);
            last.written = std::move(field);
        }
    }
    out += last.written;
}

} // namespace

void append_json_string(std::string& out, std::string_view utf8) {
    // Bytes at or above 0x80 pass through unchanged, since the input is already UTF-8.
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

namespace {

void append_json_text(std::string& out, std::string_view gbk, ConvertedText& last) {
    // ASCII is already UTF-8, so it needs neither conversion nor the memo.
    if (is_ascii(gbk)) {
        append_json_string(out, gbk);
        return;
    }
    // Here the memo keeps the finished, quoted JSON string, not just the UTF-8 text.
    if (gbk != last.gbk) {
        last.gbk.assign(gbk);
        std::string converted;
        append_utf8(converted, gbk);
        last.written.clear();
        append_json_string(last.written, converted);
    }
    out += last.written;
}

} // namespace

void append_utf8(std::string& out, std::string_view gbk) {
    if (is_ascii(gbk)) {
        out += gbk;
        return;
    }
    // Through the decoding table of to_utf16, then encoded by hand: a converter call
    // per field costs more than the rest of the row.
    const std::u16string wide = platform::to_utf16(gbk, platform::CodePage::gbk);
    const std::size_t start = out.size();
    // Three bytes per UTF-16 unit is enough. A BMP character takes at most three bytes, and a
    // surrogate pair has room for six but needs four. The string is shrunk to the bytes used at
    // the end.
    out.resize(start + wide.size() * 3);
    char* at = out.data() + start;
    const auto put = [&at](unsigned value) { *at++ = static_cast<char>(value); };
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // A high surrogate followed by a low one makes one code point. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+4E2D gives E4 B8 AD: 0x4E2D >> 12 = 4, (0x4E2D >> 6) & 0x3F = 0x38, and 0x4E2D &
            // 0x3F = 0x2D.
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void append_csv_header(std::string& out, bool utf8, std::span<const std::string> extra_headers) {
    for (const ExportColumn& column : export_columns) {
        if (&column != &export_columns.front())
            out += ',';
        // Headers are each written once, so a fresh memo stands in for the per-column one.
        ConvertedText none;
        append_csv_text(out, column.header(), utf8, none);
    }
    for (const std::string& header : extra_headers) {
        out += ',';
        ConvertedText none;
        append_csv_text(out, header, utf8, none);
    }
    out += "\r\n";
}

void append_csv_row(std::string& out, const ResultRow& row, std::string_view domain_utf8, bool utf8,
                    ConversionMemo& last, std::span<const Cell> extra) {
    for (std::size_t i = 0; i < export_columns.size(); ++i) {
        if (i > 0)
            out += ',';
        const Cell cell = export_columns[i].cell(row, domain_utf8);
        switch (cell.kind) {
        case CellKind::index:
        case CellKind::text:
            // last[i] is the memo of this column, which is why the memo is indexed by column
            // number.
            append_csv_text(out, cell.text, utf8, last[i]);
            break;
        case CellKind::count:
            if (cell.count > 0)
                append_number(out, cell.count);
            break;
        case CellKind::domain:
            // The domain key is UTF-8, so only GBK output with non-ASCII text goes back through
            // utf8_to_ansi.
            if (utf8 || is_ascii(cell.text))
                append_csv_field(out, cell.text);
            else
                append_csv_field(out, text::utf8_to_ansi(cell.text));
            break;
        }
    }
    // Extra cells are not remembered between rows; each gets an empty memo.
    for (const Cell& cell : extra) {
        out += ',';
        if (cell.kind == CellKind::count) {
            if (cell.count > 0)
                append_number(out, cell.count);
        } else {
            ConvertedText none;
            append_csv_text(out, cell.text, utf8, none);
        }
    }
    out += "\r\n";
}

void append_json_line(std::string& out, const ResultRow& row, std::string_view domain_utf8, ConversionMemo& last,
                      std::span<const std::string> extra_headers, std::span<const Cell> extra) {
    // The keys are converted to UTF-8 once, on the first call; a function-local static is
    // initialised only once even across threads.
    static const auto keys = [] {
        std::vector<std::string> utf8_keys;
        for (const ExportColumn& column : export_columns)
            utf8_keys.push_back(text::ansi_to_utf8(column.header()));
        return utf8_keys;
    }();
    out += '{';
    for (std::size_t i = 0; i < export_columns.size(); ++i) {
        if (i > 0)
            out += ',';
        append_json_string(out, keys[i]);
        out += ':';
        const Cell cell = export_columns[i].cell(row, domain_utf8);
        switch (cell.kind) {
        case CellKind::index:
        case CellKind::text:
            append_json_text(out, cell.text, last[i]);
            break;
        case CellKind::count:
            if (cell.count > 0)
                append_number(out, cell.count);
            else
                out += "null";
            break;
        case CellKind::domain:
            append_json_string(out, cell.text);
            break;
        }
    }
    // Pairs stop at the shorter of the cells and the headers.
    for (std::size_t i = 0; i < extra.size() && i < extra_headers.size(); ++i) {
        out += ',';
        ConvertedText none;
        append_json_text(out, extra_headers[i], none);
        out += ':';
        if (extra[i].kind == CellKind::count)
            append_number(out, extra[i].count);
        else
            append_json_text(out, extra[i].text, none);
    }
    out += "}\n";
}

void append_whole_row(std::string& out, const ResultRow& row) {
    bool first = true;
    for (const ExportColumn& column : export_columns) {
        // Only the listed columns are copied. They are index and text cells and never read the
        // domain, so none is passed.
        if (!column.listed)
            continue;
        if (!first)
            out += '\t';
        first = false;
        append_delimited_field(out, column.cell(row, {}).text, '\t');
    }
    out += "\r\n";
}

void append_delimited_field(std::string& out, std::string_view field, char separator) {
    if (!needs_csv_quotes(field, separator)) {
        out += field;
        return;
    }
    // Quotes inside are doubled: a"b becomes "a""b".
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace results
