#pragma once

// Pages of the whole web come in every charset a browser knows. This decodes one by the
// name the page or its server gives ("windows-1252", "Shift_JIS", "euc-kr", ...) into
// UTF-8: ICU's converters on Debian, the system's code pages on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// All of `bytes` as UTF-8; invalid sequences become U+FFFD. Nothing when the charset is
// not known here.
std::optional<std::string> charset_to_utf8(std::string_view charset, std::string_view bytes);

} // namespace platform
