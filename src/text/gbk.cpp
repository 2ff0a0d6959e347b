#include "text/gbk.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace text {

namespace {

char fold(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool is_space_at(std::string_view text, std::size_t pos, std::size_t& length) {
    if (text[pos] == ' ') {
        length = 1;
        return true;
    }
    if (pos + 1 < text.size() && static_cast<unsigned char>(text[pos]) == 0xA1 &&
        static_cast<unsigned char>(text[pos + 1]) == 0xA1) {
        length = 2;
        return true;
    }
    return false;
}

// Whether `needle` matches `text` at `pos`; letter folding applies to single-byte
// characters of the needle only, so a trail byte is never folded.
bool matches_at(std::string_view text, std::size_t pos, std::string_view needle, bool ignore_case) {
    if (text.size() - pos < needle.size())
        return false;
    if (!ignore_case)
        return std::memcmp(text.data() + pos, needle.data(), needle.size()) == 0;
    for (std::size_t i = 0; i < needle.size();) {
        const std::size_t len = char_length(needle, i);
        if (len == 2) {
            if (text[pos + i] != needle[i] || text[pos + i + 1] != needle[i + 1])
                return false;
        } else if (fold(text[pos + i]) != fold(needle[i])) {
            return false;
        }
        i += len;
    }
    return true;
}

// The first character boundary at or after `from`. A byte below 0x80 always ends a
// character (single byte or trail), so only the run of high bytes just before `from`
// matters: they pair up from its start. This keeps repeated searches from an offset
// from walking the whole text each time.
std::size_t boundary_at_or_after(std::string_view text, std::size_t from) {
    std::size_t run_start = from;
    while (run_start > 0 && is_lead_byte(static_cast<unsigned char>(text[run_start - 1])))
        --run_start;
    return (from - run_start) % 2 == 0 ? from : from + 1;
}

// The boundary after a match at boundary `hit`: normally hit + length, later when the
// needle ends in half a double-byte character.
std::size_t boundary_after_match(std::string_view text, std::size_t hit, std::size_t length) {
    std::size_t pos = hit;
    while (pos < hit + length)
        pos += char_length(text, pos);
    return pos;
}

// Search from `pos`, which must be a character boundary.
std::size_t find_from_boundary(std::string_view text, std::string_view needle, std::size_t pos, bool ignore_case) {
    const unsigned char first = static_cast<unsigned char>(needle[0]);
    const bool letter_first = ignore_case && (first | 0x20) >= 'a' && (first | 0x20) <= 'z';
    const unsigned char lower_first = static_cast<unsigned char>(first | 0x20);
    while (pos < text.size() && text.size() - pos >= needle.size()) {
        // Jump to the next byte that can start a match, then make sure it is a boundary.
        std::size_t candidate = pos;
        if (letter_first) {
            // Only the two spellings of an ASCII letter give that byte once 0x20 is set.
            const std::size_t last = text.size() - needle.size();
            while (candidate <= last && (static_cast<unsigned char>(text[candidate]) | 0x20) != lower_first)
                ++candidate;
            if (candidate > last)
                return npos;
        } else {
            const void* hit = std::memchr(text.data() + pos, needle[0], text.size() - pos);
            if (!hit)
                return npos;
            candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        }
        // Within a run of double-byte characters the candidate may be a trail byte. The
        // high bytes before it pair up from the start of their run, or from `pos`, a
        // boundary: looking no further back than `pos` keeps the search linear.
        std::size_t run_start = candidate;
        while (run_start > pos && is_lead_byte(static_cast<unsigned char>(text[run_start - 1])))
            --run_start;
        pos = (candidate - run_start) % 2 == 0 ? candidate : candidate + 1;
        if (pos != candidate)
            continue;
        if (matches_at(text, pos, needle, ignore_case))
            return pos;
        pos += char_length(text, pos);
    }
    return npos;
}

} // namespace

std::string_view up_to_zero(std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::size_t find(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
    if (from > text.size())
        return npos;
    if (needle.empty())
        return from;
    return find_from_boundary(text, needle, boundary_at_or_after(text, from), ignore_case);
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t len = char_length(out, i);
        if (len == 1)
            out[i] = fold(out[i]);
        i += len;
    }
    return out;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && matches_at(a, 0, b, true);
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t space = 0;
    while (begin < text.size() && is_space_at(text, begin, space))
        begin += space;
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < text.size();) {
        if (is_space_at(text, pos, space)) {
            pos += space;
            continue;
        }
        pos += char_length(text, pos);
        end = pos;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string without_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t space = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (is_space_at(text, pos, space)) {
            pos += space;
            continue;
        }
        const std::size_t len = char_length(text, pos);
        out.append(text.substr(pos, len));
        pos += len;
    }
    return out;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    std::size_t search = 0;
    while (start < text.size()) {
        const std::size_t hit = find_from_boundary(text, separator, search, false);
        if (hit == npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, hit - start));
        start = hit + separator.size();
        search = boundary_after_match(text, hit, separator.size());
    }
    return pieces;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to, bool ignore_case) {
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    std::size_t search = 0;
    for (;;) {
        const std::size_t hit = find_from_boundary(text, from, search, ignore_case);
        if (hit == npos)
            break;
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
        search = boundary_after_match(text, hit, from.size());
    }
    out.append(text.substr(std::min(start, text.size())));
    return out;
}

namespace {

// The white space the C runtime skips before a number.
bool is_c_space(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

std::size_t skip_c_spaces(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && is_c_space(text[pos]))
        ++pos;
    return pos;
}

bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

} // namespace

int leading_int(std::string_view text) {
    std::size_t pos = skip_c_spaces(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long value = 0;
    for (; pos < text.size() && is_digit(text[pos]); ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

int leading_number_truncated(std::string_view text) {
    // std::from_chars reads the same in every locale, unlike strtod, whose decimal
    // point follows LC_NUMERIC (which Qt sets from the environment). Only plain
    // decimal notation counts: no "inf", "nan" or hexadecimal.
    text = up_to_zero(text);
    std::size_t pos = skip_c_spaces(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const bool starts_number =
        pos < text.size() &&
        (is_digit(text[pos]) || (text[pos] == '.' && pos + 1 < text.size() && is_digit(text[pos + 1])));
    if (!starts_number)
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Underflow reads as 0, overflow saturates; from_chars leaves `value` untouched,
        // so tell them apart by the exponent's sign.
        const std::string_view number(text.data() + pos, static_cast<std::size_t>(end - (text.data() + pos)));
        const std::size_t exponent = number.find_first_of("eE");
        if (exponent != npos && exponent + 1 < number.size() && number[exponent + 1] == '-')
            return 0;
        return negative ? INT_MIN : INT_MAX;
    }
    if (error != std::errc())
        return 0;
    if (negative)
        value = -value;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace text
