#pragma once

// Code-page services: the conversions between GBK (936), UTF-8 (65001) and Big5 (950)
// and UTF-16, with the bytes the Windows converters give (ICU's converters on Debian,
// the system's own on Windows), plus the traditional-to-simplified Chinese mapping,
// which is one table of ours on both.

#include <string>
#include <string_view>

namespace platform {

enum class CodePage { gbk, utf8, big5 };

// Decodes all of `bytes` (zero bytes included). Invalid input becomes U+FFFD.
std::u16string to_utf16(std::string_view bytes, CodePage code_page);

// What encoding does with a character the code page lacks.
enum class Unmappable {
    question_mark, // the code page's default character "?"
    stop,          // the result ends before the first such character
};

// Encodes all of `text`. Unpaired surrogates count as unmappable.
std::string from_utf16(std::u16string_view text, CodePage code_page, Unmappable unmappable = Unmappable::question_mark);

// All of `bytes` from one code page to another: the same bytes as
// from_utf16(to_utf16(bytes, from), to), without the whole text passing through UTF-16
// at once.
std::string convert(std::string_view bytes, CodePage from, CodePage to);

// Traditional Chinese characters mapped to their simplified forms (a table taken from
// ICU's "Traditional-Simplified" transliterator; see simplified_table.inc).
std::u16string simplified_chinese(std::u16string_view text);

} // namespace platform
