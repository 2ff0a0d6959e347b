#include "platform/gbk_decoding_table.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace platform {

namespace {

// No GBK character decodes to the noncharacter U+FFFF, so it marks the bytes the table
// does not answer for.
constexpr char16_t not_in_table = 0xFFFF;

struct Tables {
    char16_t single[0x100];
    // Indexed by lead byte (0x80 to 0xFF) and trail byte (all 256 values).
    std::vector<char16_t> pairs = std::vector<char16_t>(0x8000, not_in_table);
    bool ascii_as_is = false;
};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The unit `bytes` decode to when they are one character on their own, with nothing
// invalid or unmapped on the way; otherwise not_in_table.
char16_t one_unit(UConverter* converter, const char* bytes, std::size_t size) {
    char16_t units[4];
    int32_t offsets[4] = {-1, -1, -1, -1};
    UChar* target = units;
    const char* source = bytes;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    ucnv_toUnicode(converter, &target, units + 4, &source, bytes + size, offsets, true, &status);
    // One unit, and all the bytes behind it rather than some byte giving nothing.
    if (U_FAILURE(status) || source != bytes + size || target - units != 1 || offsets[0] != 0)
        return not_in_table;
    // Surrogates would be half of a character; U+FFFD is what the converter substitutes.
    const char16_t unit = units[0];
    if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFFFD)
        return not_in_table;
    return unit;
}

// Each byte and each pair decoded alone by a copy of the converter that stops at the
// first invalid or unmapped input instead of substituting: a multi-byte code page without
// shift states decodes a character the same way wherever it stands.
Tables build_tables(UConverter* converter) {
    Tables tables;
    std::fill(std::begin(tables.single), std::end(tables.single), not_in_table);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> copy(ucnv_clone(converter, &status));
    if (U_FAILURE(status) || !copy)
        return tables;
    ucnv_setToUCallBack(copy.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return tables;
    for (int byte = 0; byte < 0x100; ++byte) {
        const char c = static_cast<char>(byte);
        tables.single[byte] = one_unit(copy.get(), &c, 1);
    }
    tables.ascii_as_is = true;
    for (int byte = 0; byte < 0x80; ++byte)
        tables.ascii_as_is = tables.ascii_as_is && tables.single[byte] == byte;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (tables.single[lead] != not_in_table)
            continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            tables.pairs[static_cast<std::size_t>((lead - 0x80) << 8 | trail)] = one_unit(copy.get(), pair, 2);
        }
    }
    return tables;
}

} // namespace

DecodedPart decode_gbk_leading(std::string_view gbk, char16_t* out, UConverter* converter) {
    static const Tables tables = build_tables(converter);
    const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t size = gbk.size();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        const unsigned char lead = in[i];
        if (lead < 0x80 && tables.ascii_as_is) {
            // ASCII stays as it is, eight bytes at a time while there are no others.
            while (i + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, in + i, sizeof word);
                if (word & 0x8080808080808080u)
                    break;
                for (int k = 0; k < 8; ++k)
                    out[o + k] = static_cast<char16_t>(in[i + k]);
                i += 8;
                o += 8;
            }
            while (i < size && in[i] < 0x80)
                out[o++] = in[i++];
            continue;
        }
        char16_t unit = tables.single[lead];
        std::size_t length = 1;
        if (unit == not_in_table) {
            if (lead < 0x80 || i + 1 == size)
                break;
            unit = tables.pairs[static_cast<std::size_t>((lead - 0x80) << 8 | in[i + 1])];
            if (unit == not_in_table)
                break;
            length = 2;
        }
        out[o++] = unit;
        i += length;
    }
    return {i, o};
}

} // namespace platform
