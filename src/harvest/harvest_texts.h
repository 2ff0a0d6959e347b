#pragma once

// GBK texts of the harvester, as escaped bytes.

#include <string_view>

namespace harvest {

// "/排除网址.txt", appended to the program's directory.
inline constexpr std::string_view EXCLUSION_FILE_NAME = "/\xC5\xC5\xB3\xFD\xCD\xF8\xD6\xB7.txt";

} // namespace harvest
