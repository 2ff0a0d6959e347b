#pragma once

// The files of the program folder, by their GBK names: the one place each is named. The
// texts that show a user one of these names are built from here.

#include <string>

#include "text/gbk_text_macro.h"

namespace results::program_files {

SITEHARVEST_GBK_TEXT(exclusion, u8"排除网址.txt") // sites never listed, kept by hand
SITEHARVEST_GBK_TEXT(rules, u8"采集规则.txt")     // the user's entry rules
SITEHARVEST_GBK_TEXT(custom_engines, u8"自定义引擎.txt") // the engines the user adds
SITEHARVEST_GBK_TEXT(results_stem, u8"搜索结果")  // Save's 搜索结果N.txt, and export's default name
SITEHARVEST_GBK_TEXT(results_suffix, u8".txt")
// The journal of rows not yet saved, and the lock of the process that keeps it.
SITEHARVEST_GBK_TEXT(journal, u8"未保存的网址.txt")
SITEHARVEST_GBK_TEXT(journal_lock, u8"未保存的网址.lock")
// The history of every run, its write lock, and the mark of a damaged one moved aside
// ("采集历史.db.损坏-<date>").
SITEHARVEST_GBK_TEXT(history, u8"采集历史.db")
SITEHARVEST_GBK_TEXT(history_lock, u8"采集历史.lock")
SITEHARVEST_GBK_TEXT(history_damaged_mark, u8".损坏-")

// "搜索结果N.txt" as a user reads it.
inline std::string results_pattern() {
    return results_stem() + "N" + results_suffix();
}

} // namespace results::program_files
