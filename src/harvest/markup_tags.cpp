/*
 * Reads start tags and elements out of markup without building a tree. A shared attribute walker
 * steps over each attribute and its whole value, so a tag's end and its attributes come from one
 * pass. read_start_tag uses that walk to give a tag's name, its end, whether it closes itself and
 * its first class value, and attribute_value repeats the walk over the same tag to look up any
 * other attribute. element_content and element_end count nested start and end tags of one name to
 * find where an element closes.
 */
#include "harvest/markup_tags.h"

#include <algorithm>
#include <array>

#include "text/gbk.h"

namespace harvest {

namespace {

// Only ASCII letters count, so a "<" followed by a GBK lead byte (0x81 or above) never starts a
// tag.
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Walks the attributes of a start tag from `i` (just past its name) and calls
// on_attribute(name, value) for each one that has a value; gives where the tag ends
// (just past ">") and whether it closes itself, or nothing when it never ends.
template <typename OnAttribute>
std::optional<std::pair<std::size_t, bool>> walk_attributes(std::string_view markup, std::size_t i,
                                                            OnAttribute on_attribute) {
    while (i < markup.size()) {
        const char c = markup[i];
        if (text::is_space(c)) {
            ++i;
        } else if (c == '>') {
            return std::pair{i + 1, false};
        } else if (c == '/') {
            // A "/" that is not followed by ">" is skipped on its own, so in `<a / href=x>` the
            // walk still reaches href.
            ++i;
            if (i < markup.size() && markup[i] == '>')
                return std::pair{i + 1, true};
        } else {
            const std::size_t attribute_start = i;
            // The name runs up to white space, "/", ">" or "=". A stray "=" at this point gives an
            // empty name, and the "=" is then passed as if it followed one, so the walk always
            // moves on.
            while (i < markup.size() && !text::is_space(markup[i]) && markup[i] != '/' && markup[i] != '>' &&
                   markup[i] != '=')
                ++i;
            const std::string_view attribute = markup.substr(attribute_start, i - attribute_start);
            std::size_t j = i;
            while (j < markup.size() && text::is_space(markup[j]))
                ++j;
            // An attribute with no "=" (such as `disabled`) gets no callback. `i` is already past
            // its name, so continuing cannot loop.
            if (j >= markup.size() || markup[j] != '=')
                continue;
            i = j + 1;
            while (i < markup.size() && text::is_space(markup[i]))
                ++i;
            // An "=" at the very end of the markup means the tag never ends.
            if (i >= markup.size())
                break;
            std::string_view value;
            if (markup[i] == '"' || markup[i] == '\'') {
                // A quoted value runs to the next quote of the same kind, so a ">" inside it is
                // part of the value. With no closing quote the whole tag is unreadable, even if a
                // ">" follows.
                const std::size_t close = markup.find(markup[i], i + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                value = markup.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const std::size_t value_start = i;
                // An unquoted value stops at white space or ">" but not at "/". So `href=/a/>`
                // gives "/a/", and the tag is then not self-closing.
                while (i < markup.size() && !text::is_space(markup[i]) && markup[i] != '>')
                    ++i;
                value = markup.substr(value_start, i - value_start);
            }
            on_attribute(attribute, value);
        }
    }
    return std::nullopt; // the tag never ends
}

// Stops at "/" too, so `<br/>` has the name "br".
std::size_t name_end(std::string_view markup, std::size_t from) {
    while (from < markup.size() && !text::is_space(markup[from]) && markup[from] != '/' && markup[from] != '>')
        ++from;
    return from;
}

} // namespace

// A "<" followed by "/", "!" or white space starts no start tag here, so end tags and comments
// give nothing.
std::optional<StartTag> read_start_tag(std::string_view markup, std::size_t open) {
    const std::size_t name_start = open + 1;
    if (name_start >= markup.size() || !is_ascii_letter(markup[name_start]))
        return std::nullopt;
    const std::size_t after_name = name_end(markup, name_start);
    StartTag tag;
    tag.open = open;
    tag.name = markup.substr(name_start, after_name - name_start);
    const auto ending = walk_attributes(markup, after_name, [&tag](std::string_view name, std::string_view value) {
        // Only the first class attribute is kept; a later one on the same tag is ignored.
        if (!tag.class_value && text::equals_ignore_case(name, "class"))
            tag.class_value = value;
    });
    // A tag that never ends gives nothing at all, not a tag without an end.
    if (!ending)
        return std::nullopt;
    tag.end = ending->first;
    tag.self_closing = ending->second;
    return tag;
}

std::optional<std::string_view> attribute_value(std::string_view markup, const StartTag& tag, std::string_view name) {
    std::optional<std::string_view> found;
    // The markup is cut at the tag's end, so this second walk cannot read past this tag. Its
    // result is not needed, because the callback collects the value.
    const std::string_view within = markup.substr(0, tag.end);
    walk_attributes(within, name_end(within, tag.open + 1), [&](std::string_view attribute, std::string_view value) {
        if (!found && text::equals_ignore_case(attribute, name))
            found = value;
    });
    return found;
}

// Class names are the runs between white space. For example, "nav  Result-item" holds
// "result-item". Empty runs are never compared, and an empty class_value gives false.
bool has_class_word(std::string_view class_value, std::string_view word) {
    std::size_t i = 0;
    while (i < class_value.size()) {
        while (i < class_value.size() && text::is_space(class_value[i]))
            ++i;
        std::size_t end = i;
        while (end < class_value.size() && !text::is_space(class_value[end]))
            ++end;
        if (end > i && text::equals_ignore_case(class_value.substr(i, end - i), word))
            return true;
        i = end;
    }
    return false;
}

bool end_tag_at(std::string_view markup, std::size_t at, std::string_view name) {
    // A "<" found by a search lies inside the markup, and "</" matching means at + 2 is in range
    // for the substr.
    if (markup.compare(at, 2, "</") != 0 || !text::equals_ignore_case(markup.substr(at + 2, name.size()), name))
        return false;
    const std::size_t after = at + 2 + name.size();
    // The name must be followed by ">", white space or "/", so "</a" does not match inside
    // "</abbr>". An end tag cut off right after its name is not matched.
    return after < markup.size() && (markup[after] == '>' || text::is_space(markup[after]) || markup[after] == '/');
}

bool is_void_element(std::string_view name) {
    // These elements take no end tag, so element_end ends them with their start tag.
    static constexpr std::array<std::string_view, 14> VOID_ELEMENTS = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(VOID_ELEMENTS.begin(), VOID_ELEMENTS.end(),
                       [name](std::string_view void_name) { return text::equals_ignore_case(name, void_name); });
}

std::string_view element_content(std::string_view markup, std::size_t content_start, std::string_view name) {
    // The depth starts at 1 for the element whose start tag has already been read. For `<div>`
    // then `<div></div>x</div>`, the nested start raises it to 2, the first end tag lowers it to
    // 1, and the second end tag gives the content "<div></div>x".
    int depth = 1;
    std::size_t i = content_start;
    while ((i = markup.find('<', i)) != std::string_view::npos) {
        if (end_tag_at(markup, i, name)) {
            if (--depth == 0)
                return markup.substr(content_start, i - content_start);
            // Only "</" is skipped; the rest of the end tag holds no "<", so the next search
            // passes over it.
            i += 2;
            continue;
        }
        const std::optional<StartTag> tag = read_start_tag(markup, i);
        // A "<" that starts no readable start tag (text, another end tag, a comment) is stepped
        // over by one byte.
        if (!tag) {
            ++i;
            continue;
        }
        // A self-closing tag of the same name opens nothing, so it does not raise the depth.
        if (!tag->self_closing && text::equals_ignore_case(tag->name, name))
            ++depth;
        // Jumping to the tag's end skips its attribute values, so a "</div>" inside a quoted value
        // is not counted.
        i = tag->end;
    }
    return markup.substr(content_start);
}

std::size_t element_end(std::string_view markup, const StartTag& tag) {
    if (tag.self_closing || is_void_element(tag.name))
        return tag.end;
    const std::string_view content = element_content(markup, tag.end, tag.name);
    // This is where the closing end tag's "<" stands, or the end of the markup when no end tag
    // closes the element.
    const std::size_t content_end = tag.end + content.size();
    if (content_end >= markup.size())
        return markup.size();
    // The element ends just past the end tag's ">", so "</div >" is included whole.
    const std::size_t close = markup.find('>', content_end);
    return close == std::string_view::npos ? markup.size() : close + 1;
}

} // namespace harvest
