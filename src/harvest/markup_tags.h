#pragma once

// Start and end tags of a result page's markup, read the way the page layouts need them:
// attributes stepped over whole, so a quoted ">" or "<" inside a value neither ends nor
// starts a tag. Works on GBK markup: every byte the scan looks for ("<", ">", "=", "/",
// quotes, white space) lies below 0x40, so it is never the trail byte of a character.

#include <cstddef>
#include <optional>
#include <string_view>

namespace harvest {

struct StartTag {
    std::size_t open = 0; // at "<"
    std::size_t end = 0;  // just past ">"
    std::string_view name;
    bool self_closing = false;
    std::optional<std::string_view> class_value; // of the first class attribute
};

// The start tag whose "<" is at `open`; nothing when none starts there or it never ends.
std::optional<StartTag> read_start_tag(std::string_view markup, std::size_t open);

// The value of the tag's first attribute `name` (letter case ignored), as written.
std::optional<std::string_view> attribute_value(std::string_view markup, const StartTag& tag, std::string_view name);

// True when one of the class names in `class_value` is `word`, letter case ignored.
bool has_class_word(std::string_view class_value, std::string_view word);

// True when `markup` at `at` holds "</name" (letter case ignored) and the name ends there.
bool end_tag_at(std::string_view markup, std::size_t at, std::string_view name);

bool is_void_element(std::string_view name);

// The inner markup of the element whose start tag ends at `content_start`, up to the end
// tag that closes it (nested elements of the same name counted); to the end of `markup`
// when none does.
std::string_view element_content(std::string_view markup, std::size_t content_start, std::string_view name);

// Where the element of the start tag `tag` ends: just past its closing end tag, or the
// end of `markup` when it is never closed. A void or self-closing element ends with its tag.
std::size_t element_end(std::string_view markup, const StartTag& tag);

} // namespace harvest
