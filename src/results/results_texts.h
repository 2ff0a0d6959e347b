#pragma once

// The GBK texts of the results files.

#include "text/gbk_text_macro.h"

namespace results::results_texts {

SITEHARVEST_GBK_TEXT(results_file_stem, u8"搜索结果")
SITEHARVEST_GBK_TEXT(results_file_suffix, u8".txt")

} // namespace results::results_texts
