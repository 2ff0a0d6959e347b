#pragma once

// The history's own texts (GBK): the export's extra columns and its failure.

#include "text/gbk_text_macro.h"

namespace history::history_texts {

SITEHARVEST_GBK_TEXT(first_seen, u8"首次采集时间(UTC)")
SITEHARVEST_GBK_TEXT(last_seen, u8"最后采集时间(UTC)")
SITEHARVEST_GBK_TEXT(times, u8"采集次数")
SITEHARVEST_GBK_TEXT(history_unreadable, u8"采集历史无法读取")

} // namespace history::history_texts
