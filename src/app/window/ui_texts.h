#pragma once

// The GBK texts of the main window.

#include "text/gbk_text_macro.h"

namespace app::ui_texts {

SITEHARVEST_GBK_TEXT(window_caption, u8"长尾关键词网址采集工具")

// Captions and default texts of the controls.
SITEHARVEST_GBK_TEXT(long_tail_heading, u8"长尾关键词列表：")
SITEHARVEST_GBK_TEXT(main_keyword_heading, u8"主关键词列表：")
SITEHARVEST_GBK_TEXT(pages_heading, u8"搜索页数")
SITEHARVEST_GBK_TEXT(default_pages, u8"10")
SITEHARVEST_GBK_TEXT(search_caption, u8"搜索")
SITEHARVEST_GBK_TEXT(pause_caption, u8"暂停")
SITEHARVEST_GBK_TEXT(stop_caption, u8"停止")
SITEHARVEST_GBK_TEXT(save_caption, u8"保存")
SITEHARVEST_GBK_TEXT(deduplicate_caption, u8"去重复")
SITEHARVEST_GBK_TEXT(engines_caption, u8"引擎：")
SITEHARVEST_GBK_TEXT(engines_count_suffix, u8"个")
SITEHARVEST_GBK_TEXT(threads_heading, u8"线程数")
SITEHARVEST_GBK_TEXT(current_version_heading, u8"当前版本：")
SITEHARVEST_GBK_TEXT(current_version, u8"1.0")
SITEHARVEST_GBK_TEXT(latest_version_heading, u8"最新版本：")
SITEHARVEST_GBK_TEXT(notes_caption, u8"使 用 前 必 看")

// The update prompt of the version check.
SITEHARVEST_GBK_TEXT(update_caption, u8"温馨提示：")
SITEHARVEST_GBK_TEXT(update_question, u8"已检测到最新版本，当前版本不可用，是否更新")

// The long-tail box's context menu, after the box's own edit commands.
SITEHARVEST_GBK_TEXT(expand_further, u8"继续扩展")
SITEHARVEST_GBK_TEXT(expand_letters, u8"字母扩展")
SITEHARVEST_GBK_TEXT(expand_stop, u8"停止扩展")

// The run report 运行报告: "关键词 K/N · 页面 P · ... · 新增 R", then " · 间隔 N 秒" while
// requests keep an interval, " · 等待 S 秒" while a run waits, then " | 联想 请求 Q · 失败 F"
// once suggestions were requested, then " · 扩展 i/N" while a command of the long-tail
// box runs.
SITEHARVEST_GBK_TEXT(report_keywords, u8"关键词 ")
SITEHARVEST_GBK_TEXT(report_pages, u8" · 页面 ")
SITEHARVEST_GBK_TEXT(report_entries, u8" · 有结果 ")
SITEHARVEST_GBK_TEXT(report_no_results, u8" · 无结果 ")
SITEHARVEST_GBK_TEXT(report_unrecognised, u8" · 未识别 ")
SITEHARVEST_GBK_TEXT(report_blocked, u8" · 被拦截 ")
SITEHARVEST_GBK_TEXT(report_failed, u8" · 失败 ")
SITEHARVEST_GBK_TEXT(report_rows, u8" · 新增 ")
SITEHARVEST_GBK_TEXT(report_any_layout, u8" · 通用 ")
SITEHARVEST_GBK_TEXT(report_already_harvested, u8" · 已采过 ")
// The history across runs (采集历史.db) and its check box.
SITEHARVEST_GBK_TEXT(only_new, u8"只采新网址")
SITEHARVEST_GBK_TEXT(history_unusable, u8"采集历史无法使用，本次运行不记录采集历史：")
// After the history's file name.
SITEHARVEST_GBK_TEXT(history_newer, u8" 由较新版本的程序建立，本程序不改动它")
SITEHARVEST_GBK_TEXT(history_damaged, u8" 已损坏：将把它改名为“")
SITEHARVEST_GBK_TEXT(history_damaged_date, u8"日期”留在程序文件夹，另建新的采集历史。")
SITEHARVEST_GBK_TEXT(report_interval, u8" · 间隔 ")
SITEHARVEST_GBK_TEXT(report_wait, u8" · 等待 ")
SITEHARVEST_GBK_TEXT(report_seconds, u8" 秒")
SITEHARVEST_GBK_TEXT(report_suggestions, u8"联想 请求 ")
SITEHARVEST_GBK_TEXT(report_suggestions_after_run, u8" | 联想 请求 ")
SITEHARVEST_GBK_TEXT(report_expansion, u8" · 扩展 ")
SITEHARVEST_GBK_TEXT(report_check, u8" · 检测 ")
SITEHARVEST_GBK_TEXT(report_check_alone, u8"检测 ")
// Its tooltip: one problem a line, "时间  关键词 x  第P页  原因  网址".
SITEHARVEST_GBK_TEXT(problem_keyword, u8"关键词 ")
SITEHARVEST_GBK_TEXT(problem_page, u8"第")
SITEHARVEST_GBK_TEXT(problem_page_suffix, u8"页")
SITEHARVEST_GBK_TEXT(problem_suggestion, u8"联想")
SITEHARVEST_GBK_TEXT(problem_timed_out, u8"超时")
SITEHARVEST_GBK_TEXT(problem_no_answer, u8"无答复")
SITEHARVEST_GBK_TEXT(format_changed, u8"页面格式可能已改变：本次有 ")
SITEHARVEST_GBK_TEXT(format_changed_suffix, u8" 个页面未识别")
SITEHARVEST_GBK_TEXT(layout_not_recognised, u8"的页面版式未能识别，已按通用方式读取")
// Search refused because of the rules file: path, line, then why.
SITEHARVEST_GBK_TEXT(rules_caption, u8"采集规则有误：")
SITEHARVEST_GBK_TEXT(rules_line_prefix, u8"第")
SITEHARVEST_GBK_TEXT(rules_bad_pattern, u8"行的规则无法使用：")
SITEHARVEST_GBK_TEXT(rules_offset, u8"行内偏移：")
SITEHARVEST_GBK_TEXT(rules_no_group, u8"行的规则没有名为 site 或 url 的分组")

} // namespace app::ui_texts
