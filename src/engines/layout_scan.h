#pragma once

// The pieces the engines' page layouts are read with: elements picked by name and class,
// an entry made of an address and a title's markup, and string lists in JSON answers.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/entry_rules.h"
#include "harvest/markup_tags.h"

namespace engines {

struct Element {
    harvest::StartTag tag;
    std::string_view content; // inner markup
    std::size_t end = 0;      // just past the element in the markup it was found in
};

// True when the tag is a `name` element (any when empty) whose class has `class_word`
// (any class when empty).
bool is_element(const harvest::StartTag& tag, std::string_view name, std::string_view class_word = {});

using TagTest = std::function<bool(const harvest::StartTag&)>;

// Every element of `markup` whose start tag passes `wanted`, in page order; the
// elements inside one taken are not looked at.
std::vector<Element> elements_where(std::string_view markup, const TagTest& wanted);

// The first such element.
std::optional<Element> first_element_where(std::string_view markup, const TagTest& wanted);

// The value of attribute `name` on the element's start tag, entities decoded as an
// address; nothing when it has none.
std::optional<std::string> address_attribute(std::string_view markup, const Element& element, std::string_view name);

// The first value of attribute `name` written anywhere in `markup`, entities decoded.
std::optional<std::string> first_attribute_anywhere(std::string_view markup, std::string_view name);

// The first link inside the container's first heading that passes `heading`: the link and
// the heading's markup it lies in (its attributes are read there).
struct TitleLink {
    std::string_view heading;
    Element link;
};
std::optional<TitleLink> title_link(std::string_view container, const TagTest& heading);

// The address an entry shows as text (its cite, or the element of class citeurl:
// "www.example.com/path - 2024-5-1"), as an http(s) address.
std::optional<std::string> shown_address(std::string_view container);

// Adds the entry of `address` (GBK, decoded) titled by `title_markup` to `found`, unless
// the address is no http(s) one or `redirect_host` (the engine's own) is its host, which
// is counted as an entry without a real address.
void add_entry(harvest::FoundEntries& found, std::string_view address, std::string_view title_markup,
               std::string_view redirect_host);

} // namespace engines
