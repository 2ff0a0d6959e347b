#pragma once

// What every fuzz target shares: the input cut into fields, and a check that stops the
// run with a message when an invariant does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// An input is one flags byte followed by fields separated by 0x01 bytes, so the seed
// files stay readable. The last field takes the rest of the input, separators included.
struct FuzzInput {
    unsigned flags = 0;
    std::vector<std::string_view> fields;

    bool flag(unsigned bit) const { return (flags >> bit) & 1u; }
    std::string_view field(std::size_t index) const {
        return index < fields.size() ? fields[index] : std::string_view();
    }
};

inline FuzzInput split_input(const std::uint8_t* data, std::size_t size, std::size_t field_count) {
    FuzzInput input;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (!rest.empty()) {
        input.flags = static_cast<unsigned char>(rest[0]);
        rest.remove_prefix(1);
    }
    while (input.fields.size() + 1 < field_count) {
        const std::size_t cut = rest.find('\x01');
        if (cut == std::string_view::npos)
            break;
        input.fields.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    input.fields.push_back(rest);
    return input;
}

inline bool is_ascii(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

// Character boundaries of a GBK text as the primitives see them, walked from the start:
// a byte of 0x80 or above opens a two-byte character unless it is the last byte.
inline std::vector<bool> boundaries(std::string_view text) {
    std::vector<bool> at(text.size() + 1, false);
    for (std::size_t pos = 0;;) {
        at[pos] = true;
        if (pos >= text.size())
            break;
        pos += static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size() ? 2 : 1;
    }
    return at;
}

inline std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += pieces[i];
    }
    return joined;
}

[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::fail(#condition, __FILE__, __LINE__);                                                              \
    } while (false)
