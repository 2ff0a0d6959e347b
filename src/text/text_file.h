#pragma once

// Text files written by users on this platform are usually UTF-8 with LF line ends;
// the tool works on GBK with CR LF.

#include <string>
#include <string_view>

namespace text {

// The file's text as GBK: a UTF-8 file (with or without BOM) is converted, anything
// else is taken as GBK. The text ends at its first zero byte.
std::string text_file_to_gbk(std::string_view bytes);

// Every line end (LF, or CR LF) written as CR LF.
std::string with_crlf_line_ends(std::string_view text);

} // namespace text
