#include "harvest/title_markup.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "text/gbk.h"

namespace harvest {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A start tag read from its "<" to just past its ">", attributes stepped over whole so
// a quoted ">" or "<" inside a value does not end or start a tag.
struct StartTag {
    std::size_t end = 0; // just past ">"
    std::string_view name;
    bool self_closing = false;
    std::optional<std::string_view> class_value; // of the first class attribute
};

std::optional<StartTag> read_start_tag(std::string_view markup, std::size_t open) {
    std::size_t i = open + 1;
    if (i >= markup.size() || !is_ascii_letter(markup[i]))
        return std::nullopt;
    const std::size_t name_start = i;
    while (i < markup.size() && !is_space(markup[i]) && markup[i] != '/' && markup[i] != '>')
        ++i;
    StartTag tag;
    tag.name = markup.substr(name_start, i - name_start);
    while (i < markup.size()) {
        const char c = markup[i];
        if (is_space(c)) {
            ++i;
        } else if (c == '>') {
            tag.end = i + 1;
            return tag;
        } else if (c == '/') {
            ++i;
            if (i < markup.size() && markup[i] == '>') {
                tag.self_closing = true;
                tag.end = i + 1;
                return tag;
            }
        } else {
            const std::size_t attribute_start = i;
            while (i < markup.size() && !is_space(markup[i]) && markup[i] != '/' && markup[i] != '>' &&
                   markup[i] != '=')
                ++i;
            const std::string_view attribute = markup.substr(attribute_start, i - attribute_start);
            std::size_t j = i;
            while (j < markup.size() && is_space(markup[j]))
                ++j;
            if (j >= markup.size() || markup[j] != '=')
                continue;
            i = j + 1;
            while (i < markup.size() && is_space(markup[i]))
                ++i;
            if (i >= markup.size())
                break;
            std::string_view value;
            if (markup[i] == '"' || markup[i] == '\'') {
                const std::size_t close = markup.find(markup[i], i + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                value = markup.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const std::size_t value_start = i;
                while (i < markup.size() && !is_space(markup[i]) && markup[i] != '>')
                    ++i;
                value = markup.substr(value_start, i - value_start);
            }
            if (!tag.class_value && text::equals_ignore_case(attribute, "class"))
                tag.class_value = value;
        }
    }
    return std::nullopt; // the tag never ends
}

// True when `markup` at `at` holds "</name" (letter case ignored) and the name ends there.
bool end_tag_at(std::string_view markup, std::size_t at, std::string_view name) {
    if (markup.compare(at, 2, "</") != 0 || !text::equals_ignore_case(markup.substr(at + 2, name.size()), name))
        return false;
    const std::size_t after = at + 2 + name.size();
    return after < markup.size() && (markup[after] == '>' || is_space(markup[after]) || markup[after] == '/');
}

bool is_void_element(std::string_view name) {
    static constexpr std::array<std::string_view, 14> VOID_ELEMENTS = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(VOID_ELEMENTS.begin(), VOID_ELEMENTS.end(),
                       [name](std::string_view void_name) { return text::equals_ignore_case(name, void_name); });
}

// The inner markup of the element whose start tag ends at `content_start`, up to the end
// tag that closes it; to the end of `markup` when none does.
std::string_view element_content(std::string_view markup, std::size_t content_start, std::string_view name) {
    int depth = 1;
    std::size_t i = content_start;
    while ((i = markup.find('<', i)) != std::string_view::npos) {
        if (end_tag_at(markup, i, name)) {
            if (--depth == 0)
                return markup.substr(content_start, i - content_start);
            i += 2;
            continue;
        }
        const std::optional<StartTag> tag = read_start_tag(markup, i);
        if (!tag) {
            ++i;
            continue;
        }
        if (!tag->self_closing && text::equals_ignore_case(tag->name, name))
            ++depth;
        i = tag->end;
    }
    return markup.substr(content_start);
}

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
    const auto is_separator = [](char c) { return is_space(c) || c == '-' || c == '_'; };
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
