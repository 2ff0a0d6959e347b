#pragma once

// GBK texts of the time-limited fetch.

#include "text/gbk_text_macro.h"

namespace web {

SITEHARVEST_GBK_TEXT(timeout_message,
                     u8"超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些。")

} // namespace web
