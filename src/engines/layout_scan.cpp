/*
 * Scans markup for start tags through harvest's tag reader and builds engine entries from what it
 * finds. next_element walks the '<' positions and skips any that do not read as a start tag. It
 * returns the first element whose tag passes a test, with inner markup unless the element is void
 * or self-closing. elements_where repeats that search from each match's end, and the title,
 * address and attribute helpers build on it. add_entry turns an address and title markup into an
 * entry, or counts it when its host is the engine's redirect host.
 */
#include "engines/layout_scan.h"

#include "harvest/markup_text.h"
#include "harvest/result_page.h"
#include "results/result_row.h"
#include "text/gbk.h"

namespace engines {

// The name compares with case ignored; the class must contain `class_word` as a whole word.
bool is_element(const harvest::StartTag& tag, std::string_view name, std::string_view class_word) {
    if (!name.empty() && !text::equals_ignore_case(tag.name, name))
        return false;
    return class_word.empty() || (tag.class_value && harvest::has_class_word(*tag.class_value, class_word));
}

namespace {

// The first element at or after `from` whose start tag passes `wanted`.
std::optional<Element> next_element(std::string_view markup, std::size_t from, const TagTest& wanted) {
    std::size_t i = from;
    while ((i = markup.find('<', i)) != std::string_view::npos) {
        const std::optional<harvest::StartTag> tag = harvest::read_start_tag(markup, i);
        // A closing tag, comment or stray '<' is not a start tag, so the scan steps one character
        // on.
        if (!tag) {
            ++i;
            continue;
        }
        if (wanted(*tag)) {
            Element element{*tag, {}, harvest::element_end(markup, *tag)};
            if (!tag->self_closing && !harvest::is_void_element(tag->name))
                element.content = harvest::element_content(markup, tag->end, tag->name);
            return element;
        }
        // Jumping only past the tag, not the element, lets elements nested in a rejected one still
        // match.
        i = tag->end;
    }
    return std::nullopt;
}

} // namespace

std::vector<Element> elements_where(std::string_view markup, const TagTest& wanted) {
    std::vector<Element> elements;
    // Resuming at the match's end skips everything nested inside it, so inner matches are never
    // returned.
    for (auto element = next_element(markup, 0, wanted); element; element = next_element(markup, element->end, wanted))
        elements.push_back(*element);
    return elements;
}

std::optional<Element> first_element_where(std::string_view markup, const TagTest& wanted) {
    return next_element(markup, 0, wanted);
}

std::optional<TitleLink> title_link(std::string_view container, const TagTest& heading) {
    const auto found = first_element_where(container, heading);
    if (!found)
        return std::nullopt;
    // The link is looked for only inside the heading's content, and that content is returned so
    // the link's attribute offsets are read against it.
    const auto link =
        first_element_where(found->content, [](const harvest::StartTag& tag) { return is_element(tag, "a"); });
    if (!link)
        return std::nullopt;
    return TitleLink{found->content, *link};
}

std::optional<std::string> address_attribute(std::string_view markup, const Element& element, std::string_view name) {
    const std::optional<std::string_view> value = harvest::attribute_value(markup, element.tag, name);
    if (!value)
        return std::nullopt;
    return harvest::decode_entities(text::trimmed(*value), harvest::Unspellable::percent_encoded);
}

std::optional<std::string> first_attribute_anywhere(std::string_view markup, std::string_view name) {
    std::size_t i = 0;
    while ((i = markup.find('<', i)) != std::string_view::npos) {
        const std::optional<harvest::StartTag> tag = harvest::read_start_tag(markup, i);
        if (!tag) {
            ++i;
            continue;
        }
        // An empty value is passed over and the scan goes on to later tags.
        if (const auto value = harvest::attribute_value(markup, *tag, name); value && !value->empty())
            return harvest::decode_entities(text::trimmed(*value), harvest::Unspellable::percent_encoded);
        i = tag->end;
    }
    return std::nullopt;
}

std::optional<std::string> shown_address(std::string_view container) {
    const auto cite = first_element_where(container, [](const harvest::StartTag& tag) {
        return is_element(tag, "cite") || is_element(tag, {}, "citeurl");
    });
    if (!cite)
        return std::nullopt;
    const std::string shown = harvest::visible_text(cite->content);
    const std::string first_word = shown.substr(0, shown.find(' '));
    if (first_word.find('.') == std::string::npos)
        return std::nullopt;
    if (first_word.starts_with("http://") || first_word.starts_with("https://"))
        return first_word;
    return "http://" + first_word;
}

void add_entry(harvest::FoundEntries& found, std::string_view address, std::string_view title_markup,
               std::string_view redirect_host) {
    // An address from which no site can be read is dropped without being counted.
    const std::optional<std::string> site = harvest::site_from_address(address);
    if (!site)
        return;
    // A host matching the engine's redirect host, with case ignored, is counted in
    // redirects_skipped instead of becoming an entry.
    if (!redirect_host.empty() && text::equals_ignore_case(*site, redirect_host)) {
        ++found.redirects_skipped;
        return;
    }
    found.entries.push_back({harvest::site_from_display(*site),
                             harvest::clean_title(harvest::visible_text(title_markup)), std::string(address)});
    // Set on each added entry, so the rule is marked only when at least one entry was taken.
    found.rule = results::RULE_ENGINE_LAYOUT;
}

} // namespace engines
