// The GBK text primitives and text_between, each checked against what it promises.
// Fields: text, needle (also separator and left marker), replacement (also right marker).

#include <climits>
#include <cstring>

#include "fuzz_input.h"
#include "text/gbk.h"
#include "web/url_helpers.h"

namespace {

char fold(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The needle at `pos`, letters of its single-byte characters folded when asked.
bool naive_match(std::string_view text, std::size_t pos, std::string_view needle, bool ignore_case) {
    // Returns false when the needle runs past the end of the text from `pos`.
    if (text.size() - pos < needle.size())
        return false;
    for (std::size_t i = 0; i < needle.size();) {
        // A byte of 0x80 or above that is the needle's last byte counts as a single-byte
        // character, as in `fuzz::boundaries`.
        const bool wide = static_cast<unsigned char>(needle[i]) >= 0x80 && i + 1 < needle.size();
        if (wide) {
            // Two-byte characters compare exactly and are never folded, because their second byte
            // can fall in the ASCII letter range.
            if (text[pos + i] != needle[i] || text[pos + i + 1] != needle[i + 1])
                return false;
            i += 2;
        } else {
            if ((ignore_case ? fold(text[pos + i]) != fold(needle[i]) : text[pos + i] != needle[i]))
                return false;
            ++i;
        }
    }
    return true;
}

std::size_t naive_find(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
    if (from > text.size())
        return text::npos;
    // An empty needle matches at `from` itself, even when `from` equals the text size.
    if (needle.empty())
        return from;
    const std::vector<bool> at = fuzz::boundaries(text);
    // Only character boundaries may start a match, so in "\xB0\x41" the needle "A" is not found:
    // its byte is the second half of a two-byte character.
    for (std::size_t pos = from; pos < text.size(); ++pos) {
        if (at[pos] && naive_match(text, pos, needle, ignore_case))
            return pos;
    }
    return text::npos;
}

bool is_space_char(std::string_view text, std::size_t pos) {
    // A space is either the ASCII space or the two-byte full-width space A1 A1.
    return text[pos] == ' ' || (pos + 1 < text.size() && text.compare(pos, 2, "\xA1\xA1") == 0);
}

void check_find(std::string_view text, std::string_view needle, unsigned flags) {
    const bool ignore_case = flags & 1u;
    // Offsets inside, at and past the end of the text.
    const std::size_t from = (flags >> 1) % (text.size() + 3);
    // With a four-byte text, `from` ranges over 0 to 6, so 4 is the end and 5 and 6 lie past it.
    const std::size_t hit = text::find(text, needle, from, ignore_case);
    FUZZ_CHECK(hit == naive_find(text, needle, from, ignore_case));
    FUZZ_CHECK(text::contains(text, needle, ignore_case) == (naive_find(text, needle, 0, ignore_case) != text::npos));
}

void check_case_and_spaces(std::string_view text) {
    const std::string lower = text::to_lower(text);
    FUZZ_CHECK(lower.size() == text.size());
    FUZZ_CHECK(text::to_lower(lower) == lower);
    // Lowering keeps the size and is idempotent, and the lowered text still equals the original
    // when case is ignored.
    FUZZ_CHECK(text::equals_ignore_case(lower, text));

    const std::string trimmed = text::trimmed(text);
    FUZZ_CHECK(std::string_view(text).find(trimmed) != std::string_view::npos);
    FUZZ_CHECK(text::trimmed(trimmed) == trimmed);
    if (!trimmed.empty()) {
        FUZZ_CHECK(!is_space_char(trimmed, 0));
        // The last character's start is found by stepping with `char_length` from the front,
        // because a second byte cannot be told apart from a first byte by looking backwards.
        std::size_t last = 0;
        for (std::size_t pos = 0; pos < trimmed.size(); pos += text::char_length(trimmed, pos))
            last = pos;
        FUZZ_CHECK(!is_space_char(trimmed, last));
    }

    const std::string compact = text::without_spaces(text);
    FUZZ_CHECK(compact.size() <= text.size());
    FUZZ_CHECK(text::without_spaces(compact) == compact);
    // Trimming removes only spaces that `without_spaces` would drop anyway, so both paths must
    // give the same text.
    FUZZ_CHECK(text::without_spaces(trimmed) == compact);
}

void check_split_and_replace(std::string_view text, std::string_view separator, std::string_view to, bool ignore_case) {
    const std::vector<std::string> pieces = text::split(text, separator);
    // An empty text splits into no pieces at all, not into one empty piece.
    if (text.empty()) {
        FUZZ_CHECK(pieces.empty());
        return;
    }
    if (separator.empty()) {
        FUZZ_CHECK(pieces.size() == 1 && pieces[0] == text);
        FUZZ_CHECK(text::replace_all(text, separator, to, ignore_case) == text);
        return;
    }
    // Re-joined, the pieces give the text back, less at most one trailing separator.
    const std::string joined = fuzz::join(pieces, separator);
    // If joining does not restore the text, the only allowed difference is one separator left off
    // the end.
    const bool trailing = joined != text;
    if (trailing)
        FUZZ_CHECK(joined + std::string(separator) == text);
    // Replacing is splitting and joining with the new text.
    std::string replaced = fuzz::join(pieces, to);
    if (trailing)
        replaced += to;
    FUZZ_CHECK(text::replace_all(text, separator, to) == replaced);
    // Replacing the separator with itself must leave the text unchanged.
    FUZZ_CHECK(text::replace_all(text, separator, separator) == text);
    for (const std::string& piece : pieces)
        FUZZ_CHECK(text::find(piece, separator) == text::npos || !fuzz::is_ascii(separator));
    text::replace_all(text, separator, to, ignore_case);
}

void check_numbers(std::string_view text) {
    const int whole = text::leading_int(text);
    const int truncated = text::leading_number_truncated(text);
    // Both read an integer prefix the same way; they differ only where a fraction or an
    // exponent follows the digits.
    std::size_t pos = 0;
    // The explicit zero test is needed because `strchr` also finds the string's own terminator
    // when it is asked for '\0'.
    while (pos < text.size() && std::strchr(" \t\n\v\f\r", text[pos]) && text[pos] != '\0')
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        ++pos;
    // For "  -42x" the scan stops at 'x' and the two readings must agree; for "3e2" or "3.7" they
    // are allowed to differ.
    const bool fraction_follows = pos < text.size() && (text[pos] == '.' || text[pos] == 'e' || text[pos] == 'E');
    if (!fraction_follows)
        FUZZ_CHECK(whole == truncated);
}

void check_text_between(std::string_view text, std::string_view left, std::string_view right, unsigned flags) {
    const bool case_sensitive = flags & 1u;
    // With bit 7 clear, `start` runs from -3 to 60; for example flags 0x10 give 8 - 3 = 5. With
    // bit 7 set, it runs from INT_MAX - 3 to INT_MAX, to probe the top of the range.
    const int start = (flags & 0x80u) ? INT_MAX - static_cast<int>(flags & 3u) : static_cast<int>(flags >> 1) - 3;
    const std::string between = web::text_between(text, left, right, start, case_sensitive);
    const std::string_view whole = text::up_to_zero(text);
    // Whatever is returned must come from the text before its first zero byte.
    FUZZ_CHECK(whole.find(between) != std::string_view::npos);
    // Only a case-sensitive search from the start, with a nonempty result, guarantees that both
    // markers appear literally around the result, once the quote placeholder in each marker is
    // turned back into '"'.
    if (case_sensitive && start <= 1 && !between.empty()) {
        const std::string l = text::replace_all(text::up_to_zero(left), web::QUOTE_PLACEHOLDER, "\"");
        const std::string r = text::replace_all(text::up_to_zero(right), web::QUOTE_PLACEHOLDER, "\"");
        FUZZ_CHECK(whole.find(l + between + r) != std::string_view::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 3);
    const std::string_view text = input.field(0);
    const std::string_view needle = input.field(1);
    const std::string_view other = input.field(2);

    const std::string_view before_zero = text::up_to_zero(text);
    // `up_to_zero` must give a zero-free prefix of the text.
    FUZZ_CHECK(before_zero.find('\0') == std::string_view::npos && text.substr(0, before_zero.size()) == before_zero);

    // The flags byte feeds several checks: bit 0 is the case choice in each of them, and its
    // higher bits set the search offset and the `text_between` start.
    check_find(text, needle, input.flags);
    check_case_and_spaces(text);
    check_split_and_replace(text, needle, other, input.flag(0));
    check_numbers(text);
    check_text_between(text, needle, other, input.flags);
    return 0;
}
