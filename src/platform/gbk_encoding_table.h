#pragma once

// A per-process table of the GBK bytes of every BMP character, taken from the ICU
// converter itself, so that UTF-8 text (nearly all of a result page) is encoded without
// the converter's per-character machinery and always to the same bytes.

#include <cstddef>
#include <string_view>

struct UConverter;

namespace platform {

struct EncodedPart {
    std::size_t consumed = 0; // bytes of the input
    std::size_t written = 0;  // bytes of the output
};

// Encodes `utf8` from its start to GBK into `out`, which has room for utf8.size() bytes,
// and stops before the first sequence the table cannot answer for (invalid UTF-8, a
// character beyond the BMP): the converter takes over from that character boundary.
// `gbk` is the converter whose bytes the table copies, set up to substitute "?"; only
// the first call reads it.
EncodedPart encode_gbk_leading(std::string_view utf8, char* out, UConverter* gbk);

} // namespace platform
