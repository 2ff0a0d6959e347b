/*
 * Maps traditional Chinese characters to simplified ones by a binary search in a table sorted by
 * traditional code point, and characters not in the table pass through unchanged. Surrogate pairs
 * are joined into one code point before the lookup and split again afterwards.
 */
#include "platform/utf16_conversion.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct Mapping {
    char32_t traditional;
    char32_t simplified;
};

// Must stay sorted by traditional code point, with no repeats, for lower_bound to work.
constexpr Mapping table[] = {
#include "platform/simplified_table.inc"
};

void append_code_point(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // For example, U+20000 gives D840 DC00.
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

char32_t simplified(char32_t c) {
    const auto* found = std::lower_bound(std::begin(table), std::end(table), c,
                                         [](const Mapping& m, char32_t value) { return m.traditional < value; });
    return found != std::end(table) && found->traditional == c ? found->simplified : c;
}

} // namespace

std::u16string simplified_chinese(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            append_code_point(result, simplified(c));
            ++i;
            continue;
        }
        // A lone surrogate is kept as it is and never looked up.
        append_code_point(result, unit >= 0xD800 && unit <= 0xDFFF ? unit : simplified(unit));
    }
    return result;
}

} // namespace platform
