#pragma once

// GBK texts of the harvester, as escaped bytes.

#include <string_view>

namespace harvest {

// "排除网址.txt", a file of the program folder.
inline constexpr std::string_view EXCLUSION_FILE_NAME = "\xC5\xC5\xB3\xFD\xCD\xF8\xD6\xB7.txt";

// "采集规则.txt", a file of the program folder.
inline constexpr std::string_view RULES_FILE_NAME = "\xB2\xC9\xBC\xAF\xB9\xE6\xD4\xF2.txt";

} // namespace harvest

namespace harvest {

// Marks of the engine's verification page in a page body: "百度安全验证", "passMod_" and
// "请完成下方验证后继续操作".
inline constexpr std::string_view VERIFY_PAGE_TITLE = "\xB0\xD9\xB6\xC8\xB0\xB2\xC8\xAB\xD1\xE9\xD6\xA4";
inline constexpr std::string_view VERIFY_PAGE_SCRIPT = "passMod_";
inline constexpr std::string_view VERIFY_PAGE_PROMPT =
    "\xC7\xEB\xCD\xEA\xB3\xC9\xCF\xC2\xB7\xBD\xD1\xE9\xD6\xA4\xBA\xF3\xBC\xCC\xD0\xF8\xB2\xD9\xD7\xF7";

// Marks of a page that says there are no results: class="content_none", class="nors"
// and "抱歉，没有找到与".
inline constexpr std::string_view NO_RESULTS_BLOCK = "class=\"content_none\"";
inline constexpr std::string_view NO_RESULTS_CLASS = "class=\"nors\"";
inline constexpr std::string_view NO_RESULTS_SORRY = "\xB1\xA7\xC7\xB8\xA3\xAC\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xD3\xEB";

// Reasons of the run report's problems: "验证页面", "页面格式未识别", "答复过大".
inline constexpr std::string_view REASON_VERIFY_PAGE = "\xD1\xE9\xD6\xA4\xD2\xB3\xC3\xE6";
inline constexpr std::string_view REASON_UNRECOGNISED = "\xD2\xB3\xC3\xE6\xB8\xF1\xCA\xBD\xCE\xB4\xCA\xB6\xB1\xF0";
inline constexpr std::string_view REASON_TOO_LARGE = "\xB4\xF0\xB8\xB4\xB9\xFD\xB4\xF3";

} // namespace harvest
