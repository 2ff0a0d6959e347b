#pragma once

// The harvester's texts: GBK ones spelled in UTF-8 (gbk_text_macro.h), ASCII marks as
// they stand.

#include <string_view>

#include "text/gbk_text_macro.h"

namespace harvest {

// Marks of the engine's verification page in a page body.
SITEHARVEST_GBK_TEXT(verify_page_title, u8"百度安全验证")
inline constexpr std::string_view VERIFY_PAGE_SCRIPT = "passMod_";
SITEHARVEST_GBK_TEXT(verify_page_prompt, u8"请完成下方验证后继续操作")

// Marks of a page that says there are no results.
inline constexpr std::string_view NO_RESULTS_BLOCK = "class=\"content_none\"";
inline constexpr std::string_view NO_RESULTS_CLASS = "class=\"nors\"";
SITEHARVEST_GBK_TEXT(no_results_sorry, u8"抱歉，没有找到与")

// Reasons of the run report's problems.
SITEHARVEST_GBK_TEXT(reason_verify_page, u8"验证页面")
SITEHARVEST_GBK_TEXT(reason_unrecognised, u8"页面格式未识别")
SITEHARVEST_GBK_TEXT(reason_too_large, u8"答复过大")

} // namespace harvest
