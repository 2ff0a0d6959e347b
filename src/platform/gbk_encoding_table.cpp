#include "platform/gbk_encoding_table.h"

#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

// A BMP character's GBK bytes: below 0x100 one byte, else lead byte (0x81 or above)
// and trail byte. Double-byte codes never start with 0xFF, so this marks the characters
// the table does not answer for.
constexpr std::uint16_t not_in_table = 0xFFFF;

// A converter with many-to-many mappings encodes some characters differently beside
// certain neighbours; then no per-character table can stand in for it.
bool has_sequence_mappings(UConverter* gbk) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucnv_getUnicodeSet(gbk, set, UCNV_ROUNDTRIP_AND_FALLBACK_SET, &status);
    bool sequences = U_FAILURE(status);
    for (int32_t i = 0, count = uset_getItemCount(set); i < count && !sequences; ++i) {
        UChar32 start = 0, end = 0;
        UErrorCode item_status = U_ZERO_ERROR;
        // Ranges give length 0, strings their length.
        sequences = uset_getItem(set, i, &start, &end, nullptr, 0, &item_status) != 0;
    }
    uset_close(set);
    return sequences;
}

// Every BMP character but the surrogates through the converter in one call; the offsets
// tell which output bytes came from which character.
std::vector<std::uint16_t> build_table(UConverter* gbk) {
    std::vector<std::uint16_t> table(0x10000, not_in_table);
    if (has_sequence_mappings(gbk))
        return table;
    std::u16string characters;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            characters.push_back(static_cast<char16_t>(c));
    std::string bytes(characters.size() * 4, '\0');
    std::vector<int32_t> offsets(bytes.size(), -1);
    char* target = bytes.data();
    const UChar* source = characters.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(gbk);
    ucnv_fromUnicode(gbk, &target, bytes.data() + bytes.size(), &source, characters.data() + characters.size(),
                     offsets.data(), true, &status);
    ucnv_resetFromUnicode(gbk);
    if (U_FAILURE(status))
        return table;
    const std::size_t written = static_cast<std::size_t>(target - bytes.data());
    for (std::size_t k = 0; k < written;) {
        const int32_t from = offsets[k];
        std::size_t end = k + 1;
        while (end < written && offsets[end] == from)
            ++end;
        if (from < 0)
            return std::vector<std::uint16_t>(0x10000, not_in_table);
        const char16_t c = characters[static_cast<std::size_t>(from)];
        const auto lead = static_cast<unsigned char>(bytes[k]);
        if (end - k == 1)
            table[c] = lead;
        else if (end - k == 2 && lead >= 0x81 && lead != 0xFF)
            table[c] = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[k + 1]));
        k = end;
    }
    return table;
}

// How many bytes of a word, in memory order, come before its first byte with the high
// bit set; `high` holds only those bits.
std::size_t ascii_bytes_before(std::uint64_t high) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(high)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(high)) / 8;
}

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

EncodedPart encode_gbk_leading(std::string_view utf8, char* out, UConverter* gbk) {
    static const std::vector<std::uint16_t> table = build_table(gbk);
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        // ASCII stays as it is, eight bytes at a time. A word is copied whole: the output
        // never runs ahead of the input, so the bytes past its ASCII run still fit, and
        // what follows overwrites them.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, in + i, sizeof word);
            std::memcpy(out + o, &word, sizeof word);
            const std::uint64_t high = word & 0x8080808080808080u;
            if (high != 0) {
                const std::size_t ascii = ascii_bytes_before(high);
                i += ascii;
                o += ascii;
                break;
            }
            i += 8;
            o += 8;
        }
        if (i == size)
            break;
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[o++] = static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t c = 0;
        std::size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (i + 1 >= size || !continuation(in[i + 1]))
                break;
            c = static_cast<char32_t>((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (i + 2 >= size || !continuation(in[i + 1]) || !continuation(in[i + 2]))
                break;
            c = static_cast<char32_t>((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            // Overlong forms and surrogates are invalid: the converter decides what they become.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                break;
            length = 3;
        } else {
            break;
        }
        const std::uint16_t bytes = table[c];
        if (bytes == not_in_table)
            break;
        if (bytes < 0x100) {
            out[o++] = static_cast<char>(bytes);
        } else {
            out[o++] = static_cast<char>(bytes >> 8);
            out[o++] = static_cast<char>(bytes & 0xFF);
        }
        i += length;
    }
    return {i, o};
}

} // namespace platform
