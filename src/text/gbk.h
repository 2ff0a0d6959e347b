#pragma once

// Primitives on GBK texts. A text is a std::string of GBK bytes; a byte of 0x80 or
// above starts a double-byte character. Every search here starts matches on
// character boundaries only, and a lead byte at the very end of a text (no trail
// byte) counts as one character of its own, so nothing reads past the end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// A counted sequence of bytes that may hold zero bytes (a response body, a file).
using ByteBlock = std::string;

inline constexpr std::size_t npos = std::string_view::npos;

// ASCII white space as markup and the tool's text files count it: space, tab, LF, FF, CR.
constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

inline bool is_lead_byte(unsigned char byte) {
    return byte >= 0x80;
}

// Byte length of the character that starts at `pos`: 2 for a complete double-byte
// character, 1 otherwise (also for a lone lead byte at the end).
inline std::size_t char_length(std::string_view text, std::size_t pos) {
    return is_lead_byte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// The bytes before the first zero byte (all of them when there is none).
std::string_view up_to_zero(std::string_view bytes);

// Offset of the first occurrence of `needle` that starts on a character boundary at
// or after byte offset `from`; npos when there is none. With `ignore_case` the ASCII
// letters of single-byte characters compare equal in either case; the bytes of
// double-byte characters always compare exactly. An empty needle is found at `from`
// (when `from` lies inside the text or at its end).
std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0, bool ignore_case = false);

inline bool contains(std::string_view text, std::string_view needle, bool ignore_case = false) {
    return find(text, needle, 0, ignore_case) != npos;
}

// ASCII-only case folding; double-byte characters stay as they are.
std::string to_lower(std::string_view text);
bool equals_ignore_case(std::string_view a, std::string_view b);

// Leading and trailing half-width spaces and full-width spaces (A1 A1) removed.
std::string trimmed(std::string_view text);

// Every half-width and full-width space removed, wherever it stands.
std::string without_spaces(std::string_view text);

// Pieces between separators: adjacent separators give an empty piece, a leading
// separator an empty first piece, a trailing separator no empty last piece, and an
// empty text no pieces at all. An empty separator gives the whole text as one piece.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// Every occurrence of `from` replaced by `to`, scanning left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to, bool ignore_case = false);

// Leading decimal integer after optional white space (as the C runtime skips it) and
// sign: no digits give 0, and values past the 32-bit range saturate.
int leading_int(std::string_view text);

// Leading decimal number (optional white space and sign, digits, optional fraction and
// exponent) truncated toward zero; an empty or non-numeric text gives 0, huge values
// saturate. Read the same in every locale; "inf", "nan" and hexadecimal are no numbers.
int leading_number_truncated(std::string_view text);

} // namespace text
