#pragma once

// A per-process table of the UTF-16 unit of every GBK byte and byte pair, taken from the
// ICU converter itself, so that a page (mostly ASCII and common double-byte characters)
// is decoded without the converter's per-character machinery and always to the same
// units.

#include <cstddef>
#include <string_view>

struct UConverter;

namespace platform {

struct DecodedPart {
    std::size_t consumed = 0; // bytes of the input
    std::size_t written = 0;  // UTF-16 units of the output
};

// Decodes `gbk` from its start into `out`, which has room for gbk.size() units, and
// stops before the first character the table cannot answer for (an invalid or unmapped
// sequence, a lead byte without its trail, a character beyond one unit): the converter
// takes over from that character boundary. `converter` is the converter whose mappings
// the table copies; only the first call reads it, and it is left as it was.
DecodedPart decode_gbk_leading(std::string_view gbk, char16_t* out, UConverter* converter);

} // namespace platform
