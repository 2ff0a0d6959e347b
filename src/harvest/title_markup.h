#pragma once

// Where a result's title sits inside its container on today's result pages: the first
// <h3>, or else the first element whose class names a title ("c-title", "cu-title",
// "c-title-text", ...). Works on GBK markup: every byte the scan looks for ("<", ">",
// "=", quotes, white space) lies below 0x40, so it is never the trail byte of a GBK
// character.

#include <optional>
#include <string_view>

namespace harvest {

// True when one of the class names in `class_value` has "title" as a word of its own,
// words being split at "-" and "_", letter case ignored: "c-title", "cu-title",
// "c-title-text" and "Title_main" do; "subtitle-note", "titlebar" and "c-titles" do not.
bool names_a_title(std::string_view class_value);

// The inner markup of the container's title element: of its first whole <h3>...</h3>
// when it has one, else of the first element whose (first) class attribute names a
// title, up to the end tag that closes it (nested elements of the same name counted; to
// the end of the container when it is never closed). Nothing when neither is there.
std::optional<std::string_view> title_markup(std::string_view container);

} // namespace harvest
