#pragma once

// The GBK texts of the results files.

#include "text/gbk_text_macro.h"

namespace results::results_texts {

SITEHARVEST_GBK_TEXT(results_file_stem, u8"搜索结果")
SITEHARVEST_GBK_TEXT(results_file_suffix, u8".txt")
// The journal of rows not yet saved, and the lock of the process that keeps it.
SITEHARVEST_GBK_TEXT(journal_file_name, u8"未保存的网址.txt")
SITEHARVEST_GBK_TEXT(journal_lock_name, u8"未保存的网址.lock")

} // namespace results::results_texts
