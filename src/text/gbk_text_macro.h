#pragma once

// Declares a named GBK text, spelled in UTF-8 and converted once, on first use:
// SITEHARVEST_GBK_TEXT(save_succeeded, u8"保存成功") gives `const std::string& save_succeeded()`.
// The text headers (app/window/ui_texts.h, app/result_list/tool_texts.h, results/results_texts.h) declare their texts
// with it.

#include <string>
#include <string_view>

#include "text/code_page.h"

namespace text {

// A GBK text from a UTF-8 literal, for texts built from pieces (a file name among them).
inline std::string gbk_from_utf8(std::u8string_view utf8) {
    return utf8_to_ansi(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

} // namespace text

#define SITEHARVEST_GBK_TEXT(name, utf8)                                                                               \
    inline const std::string& name() {                                                                                 \
        static const std::string text = text::utf8_to_ansi(reinterpret_cast<const char*>(utf8));                       \
        return text;                                                                                                   \
    }
