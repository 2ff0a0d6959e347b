// The code-page conversions and the percent-encoding of query values.
// Fields: one text, read as GBK, as UTF-8 and as Big5.

#include "fuzz_input.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace {

// Well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view text) {
    // Walks one sequence per step: an ASCII byte advances by one, and a lead byte sets the
    // sequence length and the starting bits of the code point, which the continuation bytes then
    // complete.
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // The lead range starts at 0xC2, so the overlong two-byte leads 0xC0 and 0xC1 fail
            // here and need no check at the end.
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is rejected before any continuation byte is
        // read.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six low bits; for example E4 B8 AD gives 0x4 << 12 |
            // 0x38 << 6 | 0x2D = U+4E2D.
            c = (c << 6) | (t & 0x3F);
        }
        // E0 80 80 builds 0 and fails as overlong, ED A0 80 builds U+D800 and fails as a
        // surrogate, and F4 90 80 80 builds 0x110000 and fails as too large.
        if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Any other character, lower-case hex included, yields -1, and that fails the check on both digits
// below.
int hex_value(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1; // lower-case digits are not what the service is sent
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 1);
    const std::string_view bytes = input.field(0);
    const std::string_view before_zero = text::up_to_zero(bytes);
    // Only the bytes before the first zero are tested for ASCII, since the conversions are
    // compared against that prefix.
    const bool ascii = fuzz::is_ascii(before_zero);

    const std::string utf8 = text::ansi_to_utf8(bytes);
    FUZZ_CHECK(utf8.find('\0') == std::string::npos);
    FUZZ_CHECK(valid_utf8(utf8));
    if (ascii)
        FUZZ_CHECK(utf8 == before_zero);

    const std::string encoded = text::url_encode(bytes);
    // Every UTF-8 byte, ASCII letters included, becomes a three-character escape, so "A" must
    // encode as "%41".
    FUZZ_CHECK(encoded.size() == 3 * utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        FUZZ_CHECK(encoded[3 * i] == '%');
        const int high = hex_value(encoded[3 * i + 1]);
        const int low = hex_value(encoded[3 * i + 2]);
        FUZZ_CHECK(high >= 0 && low >= 0);
        FUZZ_CHECK(static_cast<unsigned char>(utf8[i]) == high * 16 + low);
    }

    const std::string gbk = text::utf8_to_ansi(bytes);
    FUZZ_CHECK(gbk.find('\0') == std::string::npos);
    if (ascii)
        FUZZ_CHECK(gbk == before_zero);
    // What the encoder wrote reads back and encodes to the same bytes.
    FUZZ_CHECK(text::utf8_to_ansi(text::ansi_to_utf8(gbk)) == gbk);

    const std::string simplified = text::big5_to_simplified(bytes);
    FUZZ_CHECK(simplified.find('\0') == std::string::npos);
    if (ascii)
        FUZZ_CHECK(simplified == before_zero);
    return 0;
}
