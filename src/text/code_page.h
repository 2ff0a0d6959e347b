#pragma once

// Conversions between the tool's GBK texts and UTF-8, percent-encoding of query values,
// and Big5 to simplified GBK. Every result ends at its first zero byte; an empty input
// gives an empty result.

#include <string>
#include <string_view>

namespace text {

// UTF-8 bytes to GBK; characters GBK lacks and invalid UTF-8 become "?".
std::string utf8_to_ansi(std::string_view utf8);

// GBK bytes to UTF-8.
std::string ansi_to_utf8(std::string_view gbk);

// Every byte of the UTF-8 form as "%" and two upper-case hex digits.
std::string url_encode(std::string_view gbk);

// Every byte as "%" and two upper-case hex digits, whatever its code page.
std::string percent_encode(std::string_view bytes);

// Each "%" and two hex digits as its byte; anything else as it stands.
std::string percent_decode(std::string_view text);

// Big5 text to GBK in simplified characters; a character GBK lacks becomes "?".
std::string big5_to_simplified(std::string_view big5);

} // namespace text
