#pragma once

// The GBK texts of run control.

#include "text/gbk_text_macro.h"

namespace run::run_texts {

// Status line 标签1: a fixed text, a count, then count_suffix, with nothing between.
SITEHARVEST_GBK_TEXT(status_running, u8"搜索开始， 已搜索到：")
SITEHARVEST_GBK_TEXT(status_paused, u8"搜索已暂停 当前共有")
SITEHARVEST_GBK_TEXT(status_stopped, u8"搜索已停止， 当前共有")
SITEHARVEST_GBK_TEXT(count_suffix, u8"个网址")
SITEHARVEST_GBK_TEXT(engine_separator, u8"、") // between the engines of a run in its history record

} // namespace run::run_texts
