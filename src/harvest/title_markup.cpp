#include "harvest/title_markup.h"

#include <cstddef>

#include "harvest/markup_tags.h"
#include "text/gbk.h"

namespace harvest {

namespace {

// Where "<h3" or "</h3" (closing) is written next, letter case ignored. Looked for by
// its "3", far rarer in markup than "<"; neither is ever the trail byte of a GBK
// character, so every one found is one.
std::size_t find_h3(std::string_view markup, std::size_t from, bool closing) {
    const std::size_t before = closing ? 3 : 2; // bytes before the "3"
    for (std::size_t three = from + before; (three = markup.find('3', three)) != std::string_view::npos; ++three) {
        const std::size_t open = three - before;
        if (markup[open] == '<' && (!closing || markup[open + 1] == '/') && (markup[three - 1] | 0x20) == 'h')
            return open;
    }
    return std::string_view::npos;
}

// The first <h3> is looked for as text, the way a browser would not but quickly: a page
// holds few "<h3" outside of tags.
std::optional<std::string_view> first_h3(std::string_view container) {
    for (std::size_t open = 0; (open = find_h3(container, open, false)) != std::string_view::npos; open += 3) {
        const std::optional<StartTag> tag = read_start_tag(container, open);
        if (!tag || !text::equals_ignore_case(tag->name, "h3"))
            continue;
        for (std::size_t close = tag->end; (close = find_h3(container, close, true)) != std::string_view::npos;
             close += 4) {
            if (end_tag_at(container, close, "h3"))
                return container.substr(tag->end, close - tag->end);
        }
        return std::nullopt; // only the first h3 counts; one never closed is none
    }
    return std::nullopt;
}

// Start tags are read one after another, so that the markup inside attribute values is
// stepped over, but only as far as a "title" is still written ahead.
std::optional<std::string_view> first_title_class(std::string_view container) {
    std::size_t next_title = text::find(container, "title", 0, true);
    std::size_t i = 0;
    while (next_title != text::npos && (i = container.find('<', i)) != std::string_view::npos) {
        if (i > next_title) {
            next_title = text::find(container, "title", i, true);
            continue;
        }
        const std::optional<StartTag> tag = read_start_tag(container, i);
        if (!tag) {
            ++i;
            continue;
        }
        if (!tag->self_closing && !is_void_element(tag->name) && tag->class_value && names_a_title(*tag->class_value))
            return element_content(container, tag->end, tag->name);
        i = tag->end;
    }
    return std::nullopt;
}

} // namespace

bool names_a_title(std::string_view class_value) {
    const auto is_separator = [](char c) { return text::is_space(c) || c == '-' || c == '_'; };
    std::size_t i = 0;
    while (i < class_value.size()) {
        while (i < class_value.size() && is_separator(class_value[i]))
            ++i;
        std::size_t end = i;
        while (end < class_value.size() && !is_separator(class_value[end]))
            ++end;
        if (text::equals_ignore_case(class_value.substr(i, end - i), "title"))
            return true;
        i = end;
    }
    return false;
}

std::optional<std::string_view> title_markup(std::string_view container) {
    if (const auto h3 = first_h3(container))
        return h3;
    return first_title_class(container);
}

} // namespace harvest
