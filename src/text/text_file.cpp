/*
 * Turns users' text files into the GBK, CR LF text the tool works on. text_file_to_gbk cuts the
 * bytes at the first zero, then converts UTF-8 when a BOM marks it or when strict validation finds
 * at least one multi-byte sequence; any other bytes are returned unchanged as GBK.
 * with_crlf_line_ends is a separate pass over text already in hand.
 */
#include "text/text_file.h"

#include "text/code_page.h"
#include "text/gbk.h"

namespace text {

namespace {

// Strict UTF-8 validation; true when `bytes` holds at least one multi-byte sequence
// and nothing invalid. Pure ASCII reads the same either way.
bool is_utf8_with_non_ascii(std::string_view bytes) {
    bool non_ascii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned int min = 0;
        unsigned int code = 0;
        // C0 and C1 never lead, since they could only form overlong two-byte codes; the `min`
        // check catches overlong longer forms, e.g. E0 80 80 decodes to 0, below 0x800.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (t & 0x3F);
        }
        // F4 90 80 80 decodes to 0x110000, past the Unicode range, and is rejected, as are
        // surrogate code points.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        non_ascii = true;
        i += length;
    }
    return non_ascii;
}

} // namespace

std::string text_file_to_gbk(std::string_view bytes) {
    bytes = up_to_zero(bytes);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return utf8_to_ansi(bytes.substr(3));
    if (is_utf8_with_non_ascii(bytes))
        return utf8_to_ansi(bytes);
    // Pure ASCII also lands here, since it reads the same in GBK.
    return std::string(bytes);
}

std::string with_crlf_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An LF already preceded by CR gets no second CR, so "a\r\nb\n" becomes "a\r\nb\r\n"; a
        // lone CR is left as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

} // namespace text
