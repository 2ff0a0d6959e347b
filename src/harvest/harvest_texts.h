#pragma once

// GBK texts of the harvester, as escaped bytes.

#include <string_view>

namespace harvest {

// "/排除网址.txt", appended to the program's directory.
inline constexpr std::string_view EXCLUSION_FILE_NAME = "/\xC5\xC5\xB3\xFD\xCD\xF8\xD6\xB7.txt";

// "/采集规则.txt", appended to the program's directory.
inline constexpr std::string_view RULES_FILE_NAME = "/\xB2\xC9\xBC\xAF\xB9\xE6\xD4\xF2.txt";

} // namespace harvest
