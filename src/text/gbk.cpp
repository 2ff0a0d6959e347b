#include "text/gbk.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace text {

namespace {

char fold(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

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
    // Walk character boundaries from the start so that `from` inside a double-byte
    // character moves on to the next boundary.
    std::size_t pos = 0;
    while (pos < from)
        pos += char_length(text, pos);
    const unsigned char first = static_cast<unsigned char>(needle[0]);
    const bool plain_first = !ignore_case || !((first | 0x20) >= 'a' && (first | 0x20) <= 'z');
    while (pos < text.size() && text.size() - pos >= needle.size()) {
        if (plain_first) {
            // Fast path: jump to the next candidate byte, then make sure it is a boundary.
            const void* hit = std::memchr(text.data() + pos, needle[0], text.size() - pos);
            if (!hit)
                return npos;
            const std::size_t candidate = static_cast<const char*>(hit) - text.data();
            // Only ASCII bytes can be found inside a double-byte run by mistake when
            // they are trail bytes; step boundaries up to the candidate.
            while (pos < candidate)
                pos += char_length(text, pos);
            if (pos != candidate)
                continue; // candidate was a trail byte; pos now lies past it
        }
        if (matches_at(text, pos, needle, ignore_case))
            return pos;
        pos += char_length(text, pos);
    }
    return npos;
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
    while (start < text.size()) {
        const std::size_t hit = find(text, separator, start);
        if (hit == npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    return pieces;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to, bool ignore_case) {
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t hit = find(text, from, start, ignore_case);
        if (hit == npos)
            break;
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

int leading_int(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

int leading_number_truncated(std::string_view text) {
    // strtod needs a terminated buffer; only the leading part matters.
    std::string copy(up_to_zero(text.substr(0, 64)));
    const char* begin = copy.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace text
