#pragma once

// The GBK texts of the main window and of run control.

#include <string>

#include "text/code_page.h"

namespace app::ui_texts {

#define SITEHARVEST_UI_TEXT(name, utf8)                                                                                \
    inline const std::string& name() {                                                                                 \
        static const std::string text = text::utf8_to_ansi(reinterpret_cast<const char*>(utf8));                       \
        return text;                                                                                                   \
    }

SITEHARVEST_UI_TEXT(window_caption, u8"长尾关键词网址采集工具")

// Captions and default texts of the controls.
SITEHARVEST_UI_TEXT(long_tail_heading, u8"长尾关键词列表：")
SITEHARVEST_UI_TEXT(main_keyword_heading, u8"主关键词列表：")
SITEHARVEST_UI_TEXT(pages_heading, u8"搜索页数")
SITEHARVEST_UI_TEXT(default_pages, u8"10")
SITEHARVEST_UI_TEXT(search_caption, u8"搜索")
SITEHARVEST_UI_TEXT(pause_caption, u8"暂停")
SITEHARVEST_UI_TEXT(stop_caption, u8"停止")
SITEHARVEST_UI_TEXT(save_caption, u8"保存")
SITEHARVEST_UI_TEXT(deduplicate_caption, u8"去重复")
SITEHARVEST_UI_TEXT(threads_heading, u8"线程数")
SITEHARVEST_UI_TEXT(current_version_heading, u8"当前版本：")
SITEHARVEST_UI_TEXT(current_version, u8"1.0")
SITEHARVEST_UI_TEXT(latest_version_heading, u8"最新版本：")
SITEHARVEST_UI_TEXT(notes_caption, u8"使 用 前 必 看")

// Status line 标签1: a fixed text, a count, then count_suffix, with nothing between.
SITEHARVEST_UI_TEXT(status_running, u8"搜索开始， 已搜索到：")
SITEHARVEST_UI_TEXT(status_paused, u8"搜索已暂停 当前共有")
SITEHARVEST_UI_TEXT(status_stopped, u8"搜索已停止， 当前共有")
SITEHARVEST_UI_TEXT(count_suffix, u8"个网址")

// The update prompt of the version check.
SITEHARVEST_UI_TEXT(update_caption, u8"温馨提示：")
SITEHARVEST_UI_TEXT(update_question, u8"已检测到最新版本，当前版本不可用，是否更新")

#undef SITEHARVEST_UI_TEXT

} // namespace app::ui_texts
