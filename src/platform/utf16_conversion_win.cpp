#include "platform/utf16_conversion.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr char16_t replacement = u'\uFFFD';

// The double-byte code pages as tables filled once from the system's own converter,
// one character at a time. The structure of a sequence (what a lead byte is, which
// trail bytes belong to it, what an invalid sequence becomes) is decided here, the same
// way the Debian build's converters decide it, so both builds give the same text for
// any input: a valid pair is one character (U+FFFD when the code page has none for it);
// a lead byte followed by anything else is U+FFFD on its own and the byte after it is
// read afresh.
struct DoubleByteTable {
    static constexpr char16_t lead = 0; // single[] mark of a lead byte (0x00 is never one)
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs = std::vector<char16_t>(126 * 191, replacement); // lead 0x81.., trail 0x40..
    // Encoding: the bytes of every BMP character, 0 when the code page has none.
    std::vector<std::uint16_t> bytes_of = std::vector<std::uint16_t>(0x10000, 0);
    std::vector<bool> mapped = std::vector<bool>(0x10000, false);

    static bool is_trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }
    char16_t pair(unsigned char first, unsigned char second) const {
        return pairs[static_cast<std::size_t>(first - 0x81) * 191 + (second - 0x40)];
    }
};

char16_t system_decode(UINT code_page, const char* bytes, int length) {
    wchar_t unit[2];
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, length, unit, 2) != 1)
        return replacement;
    return static_cast<char16_t>(unit[0]);
}

DoubleByteTable build_table(UINT code_page) {
    DoubleByteTable table;
    for (int byte = 0; byte < 0x80; ++byte)
        table.single[static_cast<std::size_t>(byte)] = static_cast<char16_t>(byte);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char b = static_cast<char>(byte);
        table.single[static_cast<std::size_t>(byte)] = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(byte))
                                                           ? DoubleByteTable::lead
                                                           : system_decode(code_page, &b, 1);
    }
    for (int first = 0x81; first <= 0xFE; ++first) {
        if (table.single[static_cast<std::size_t>(first)] != DoubleByteTable::lead)
            continue;
        for (int second = 0x40; second <= 0xFE; ++second) {
            if (second == 0x7F)
                continue;
            const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
            table.pairs[static_cast<std::size_t>(first - 0x81) * 191 + static_cast<std::size_t>(second - 0x40)] =
                system_decode(code_page, pair, 2);
        }
    }
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const wchar_t unit = static_cast<wchar_t>(c);
        char out[4];
        BOOL used_default = FALSE;
        // Best fit stays on, as in the system's own default encoding.
        const int length = WideCharToMultiByte(code_page, 0, &unit, 1, out, sizeof out, nullptr, &used_default);
        if (length < 1 || length > 2 || used_default)
            continue;
        table.mapped[c] = true;
        table.bytes_of[c] = length == 1 ? static_cast<unsigned char>(out[0])
                                        : static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                                     static_cast<unsigned char>(out[1]));
    }
    return table;
}

// Windows' code page 936 reads the lone byte 0xFF as U+F8F5 (private use) and writes it
// back, as the Debian build's converter does; some systems' tables (Wine's, which
// follow the published CP936.TXT) lack that pair, so it is set here on every system.
DoubleByteTable build_gbk_table() {
    DoubleByteTable table = build_table(936);
    constexpr char16_t lone_ff = u'\uF8F5';
    table.single[0xFF] = lone_ff;
    table.mapped[lone_ff] = true;
    table.bytes_of[lone_ff] = 0xFF;
    return table;
}

const DoubleByteTable& table_for(CodePage code_page) {
    static const DoubleByteTable gbk = build_gbk_table();
    static const DoubleByteTable big5 = build_table(950);
    return code_page == CodePage::big5 ? big5 : gbk;
}

std::u16string decode_double_byte(std::string_view bytes, const DoubleByteTable& table) {
    std::u16string result;
    result.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char16_t single = table.single[byte];
        if (byte < 0x80 || single != DoubleByteTable::lead) {
            result += single;
            ++i;
            continue;
        }
        if (i + 1 < bytes.size() && DoubleByteTable::is_trail(static_cast<unsigned char>(bytes[i + 1]))) {
            result += table.pair(byte, static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
            continue;
        }
        result += replacement;
        ++i;
    }
    return result;
}

// UTF-8 with each maximal invalid subpart as one U+FFFD, as the Unicode standard
// recommends and the Debian build's converter does.
std::u16string decode_utf8(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size());
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char first = at(i);
        if (first < 0x80) {
            result += static_cast<char16_t>(first);
            ++i;
            continue;
        }
        int needed = 0;
        char32_t code = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (first >= 0xC2 && first <= 0xDF) {
            needed = 1;
            code = first & 0x1F;
        } else if (first >= 0xE0 && first <= 0xEF) {
            needed = 2;
            code = first & 0x0F;
            if (first == 0xE0)
                low = 0xA0;
            if (first == 0xED)
                high = 0x9F;
        } else if (first >= 0xF0 && first <= 0xF4) {
            needed = 3;
            code = first & 0x07;
            if (first == 0xF0)
                low = 0x90;
            if (first == 0xF4)
                high = 0x8F;
        } else {
            result += replacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < needed; ++k, ++j) {
            const unsigned char lo = k == 0 ? low : 0x80;
            const unsigned char hi = k == 0 ? high : 0xBF;
            if (j >= bytes.size() || at(j) < lo || at(j) > hi) {
                complete = false;
                break;
            }
            code = code << 6 | (at(j) & 0x3F);
        }
        i = j;
        if (!complete) {
            result += replacement;
            continue;
        }
        if (code >= 0x10000) {
            result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            result += static_cast<char16_t>(code);
        }
    }
    return result;
}

// The code point at `i` (a surrogate pair as one), or -1 for an unpaired surrogate;
// `i` moves past it.
long next_code_point(std::u16string_view text, std::size_t& i) {
    const char16_t unit = text[i++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        const char16_t second = text[i++];
        return 0x10000 + ((static_cast<long>(unit) - 0xD800) << 10) + (second - 0xDC00);
    }
    return -1;
}

std::string encode_utf8(std::u16string_view text, Unmappable unmappable) {
    std::string result;
    result.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size();) {
        long code = next_code_point(text, i);
        if (code < 0) {
            if (unmappable == Unmappable::stop)
                break;
            code = 0xFFFD; // the UTF-8 converter's substitute
        }
        const auto c = static_cast<std::uint32_t>(code);
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | c >> 6);
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            result += static_cast<char>(0xE0 | c >> 12);
            result += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | c >> 18);
            result += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            result += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

std::string encode_double_byte(std::u16string_view text, const DoubleByteTable& table, Unmappable unmappable) {
    std::string result;
    result.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const long code = next_code_point(text, i);
        if (code < 0 || code >= 0x10000 || !table.mapped[static_cast<std::size_t>(code)]) {
            if (unmappable == Unmappable::stop)
                break;
            result += '?'; // the code page's default character
            continue;
        }
        const std::uint16_t bytes = table.bytes_of[static_cast<std::size_t>(code)];
        if (bytes > 0xFF)
            result += static_cast<char>(bytes >> 8);
        result += static_cast<char>(bytes & 0xFF);
    }
    return result;
}

} // namespace

std::u16string to_utf16(std::string_view bytes, CodePage code_page) {
    if (bytes.empty())
        return {};
    if (code_page == CodePage::utf8)
        return decode_utf8(bytes);
    return decode_double_byte(bytes, table_for(code_page));
}

std::string from_utf16(std::u16string_view text, CodePage code_page, Unmappable unmappable) {
    if (text.empty())
        return {};
    if (code_page == CodePage::utf8)
        return encode_utf8(text, unmappable);
    return encode_double_byte(text, table_for(code_page), unmappable);
}

std::string convert(std::string_view bytes, CodePage from, CodePage to) {
    return from_utf16(to_utf16(bytes, from), to);
}

} // namespace platform
