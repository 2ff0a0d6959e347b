/*
 * Declares each GBK text of the result list's menu and of export with SITEHARVEST_GBK_TEXT, from
 * its UTF-8 literal. Callers call each text as a function that returns const std::string& and turn
 * it into a QString with gbk_to_qstring. The menu texts also become the actions' object names. The
 * export's filter table finds the selected filter by its whole text, so no two filter texts may be
 * the same; the pattern in parentheses is what the file dialog matches.
 */
#pragma once

// The GBK texts of the result list's context menu and of export.

#include "text/gbk_text_macro.h"

namespace app::list_command_texts {

// Renaming a menu text also renames its action, whose object name is the same text.
SITEHARVEST_GBK_TEXT(copy_addresses, u8"复制网址")
SITEHARVEST_GBK_TEXT(copy_rows, u8"复制整行")
SITEHARVEST_GBK_TEXT(select_all, u8"全选")
SITEHARVEST_GBK_TEXT(open_addresses, u8"打开网址")
SITEHARVEST_GBK_TEXT(export_rows, u8"导出…")
SITEHARVEST_GBK_TEXT(deduplicate_by_site, u8"按网站去重复")
SITEHARVEST_GBK_TEXT(deduplicate_by_domain, u8"按主域名去重复")
SITEHARVEST_GBK_TEXT(open_folder, u8"打开文件夹")
SITEHARVEST_GBK_TEXT(export_history, u8"导出采集历史…")
SITEHARVEST_GBK_TEXT(clear_history, u8"清空采集历史…")
SITEHARVEST_GBK_TEXT(check_sites, u8"检测网站")
SITEHARVEST_GBK_TEXT(recheck_sites, u8"重新检测")
SITEHARVEST_GBK_TEXT(keep_reachable, u8"仅保留可访问网站")

// Before opening many addresses at once: the count goes between the two parts.
SITEHARVEST_GBK_TEXT(open_many_before, u8"将在浏览器中打开 ")
SITEHARVEST_GBK_TEXT(open_many_after, u8" 个网址，确定吗？")

// Export
SITEHARVEST_GBK_TEXT(export_caption, u8"导出搜索结果")
SITEHARVEST_GBK_TEXT(filter_xlsx, u8"Excel 工作簿 (*.xlsx)")
SITEHARVEST_GBK_TEXT(filter_csv_utf8, u8"CSV 文件，UTF-8 编码 (*.csv)")
SITEHARVEST_GBK_TEXT(filter_csv_gbk, u8"CSV 文件，GBK 编码，用于旧版表格软件 (*.csv)")
SITEHARVEST_GBK_TEXT(filter_json_lines, u8"JSON Lines (*.jsonl)")
SITEHARVEST_GBK_TEXT(exporting, u8"正在导出…")
SITEHARVEST_GBK_TEXT(cancel, u8"取消")
SITEHARVEST_GBK_TEXT(export_failed, u8"导出失败：")
// The history across runs.
SITEHARVEST_GBK_TEXT(export_history_caption, u8"导出采集历史")
SITEHARVEST_GBK_TEXT(history_stem, u8"采集历史")
SITEHARVEST_GBK_TEXT(clear_history_question, u8"清空采集历史后，以前采到的网址都将被忘记，无法恢复。\n确定清空吗？")
SITEHARVEST_GBK_TEXT(clear_history_caption, u8"清空采集历史")
SITEHARVEST_GBK_TEXT(history_cleared, u8"采集历史已清空。")
SITEHARVEST_GBK_TEXT(clear_history_failed, u8"采集历史未能清空。")
SITEHARVEST_GBK_TEXT(no_history, u8"采集历史无法使用。")
SITEHARVEST_GBK_TEXT(name_not_gbk, u8"文件名含有 GBK 无法表示的字符")

} // namespace app::list_command_texts
