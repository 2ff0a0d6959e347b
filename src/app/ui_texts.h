#pragma once

// The GBK texts of the main window and of run control.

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
SITEHARVEST_GBK_TEXT(threads_heading, u8"线程数")
SITEHARVEST_GBK_TEXT(current_version_heading, u8"当前版本：")
SITEHARVEST_GBK_TEXT(current_version, u8"1.0")
SITEHARVEST_GBK_TEXT(latest_version_heading, u8"最新版本：")
SITEHARVEST_GBK_TEXT(notes_caption, u8"使 用 前 必 看")

// Status line 标签1: a fixed text, a count, then count_suffix, with nothing between.
SITEHARVEST_GBK_TEXT(status_running, u8"搜索开始， 已搜索到：")
SITEHARVEST_GBK_TEXT(status_paused, u8"搜索已暂停 当前共有")
SITEHARVEST_GBK_TEXT(status_stopped, u8"搜索已停止， 当前共有")
SITEHARVEST_GBK_TEXT(count_suffix, u8"个网址")

// The update prompt of the version check.
SITEHARVEST_GBK_TEXT(update_caption, u8"温馨提示：")
SITEHARVEST_GBK_TEXT(update_question, u8"已检测到最新版本，当前版本不可用，是否更新")

// Search refused because of the rules file: path, line, then why.
SITEHARVEST_GBK_TEXT(rules_caption, u8"采集规则有误：")
SITEHARVEST_GBK_TEXT(rules_line_prefix, u8"第")
SITEHARVEST_GBK_TEXT(rules_bad_pattern, u8"行的规则无法使用：")
SITEHARVEST_GBK_TEXT(rules_offset, u8"行内偏移：")
SITEHARVEST_GBK_TEXT(rules_no_group, u8"行的规则没有名为 site 或 url 的分组")

} // namespace app::ui_texts
