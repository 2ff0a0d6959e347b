/*
 * Converts texts between GBK and UTF-8 through the platform's conversions, percent-encodes and
 * decodes bytes, and turns Big5 into simplified GBK. Each conversion cuts both its input and its
 * output at the first zero byte.
 */
#include "text/code_page.h"

#include "platform/utf16_conversion.h"
#include "text/gbk.h"

namespace text {

namespace {

using platform::CodePage;

// Callers hand zero-terminated texts around, so nothing after a zero byte counts.
std::string convert_text(std::string_view bytes, CodePage from, CodePage to) {
    const std::string_view input = up_to_zero(bytes);
    if (input.empty()) {
        return {};
    }
    std::string result = platform::convert(input, from, to);
    // A conversion can itself yield a zero byte, so the output is cut again.
    result.resize(up_to_zero(result).size());
    return result;
}

} // namespace

std::string utf8_to_ansi(std::string_view utf8) {
    return convert_text(utf8, CodePage::utf8, CodePage::gbk);
}

std::string ansi_to_utf8(std::string_view gbk) {
    return convert_text(gbk, CodePage::gbk, CodePage::utf8);
}

// The GBK text becomes UTF-8 first, so the percent form carries UTF-8 bytes.
std::string url_encode(std::string_view gbk) {
    return percent_encode(ansi_to_utf8(gbk));
}

// Every byte is encoded, letters and digits too, so "a" gives "%61". The output is exactly three
// bytes per input byte. For byte 0x2F, the high nibble 2 and the low nibble F give "%2F".
std::string percent_encode(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        encoded += '%';
        encoded += digits[value >> 4];
        encoded += digits[value & 0x0F];
    }
    return encoded;
}

std::string percent_decode(std::string_view text) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must exist and be valid. A "%4" at the very end, or "%G1", is copied
        // unchanged. Digits in either case decode, so "%4a" gives byte 0x4A.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string big5_to_simplified(std::string_view big5) {
    const std::string_view input = up_to_zero(big5);
    if (input.empty()) {
        return {};
    }
    // Simplify before encoding: a traditional character GBK lacks may still have a
    // simplified form GBK holds. Whatever GBK still lacks becomes "?" so the rest of
    // the text survives.
    const std::u16string simplified = platform::simplified_chinese(platform::to_utf16(input, CodePage::big5));
    std::string result = platform::from_utf16(simplified, CodePage::gbk, platform::Unmappable::question_mark);
    // As in convert_text, any zero byte in the output ends it.
    result.resize(up_to_zero(result).size());
    return result;
}

} // namespace text
