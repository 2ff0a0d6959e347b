#pragma once

// A page's elements as one flat table in document order, built from libxml2's HTML
// parser: every element knows its parent, where its subtree ends, its text and the few
// attributes the reader looks at. Walking it needs no recursion, however deep the page.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace page_reader {

// The texts of an element live as long as the tree it belongs to.
struct PageElement {
    int parent = -1;
    int end = 0;                 // one past the last element of its subtree
    int depth = 0;
    std::string_view tag;        // lower case
    std::string_view class_name; // as written
    std::string_view id;
    std::string_view href;     // <a>, <base>, <link>: the href; <form>: the action; <meta>: the content
    std::string_view data_url; // the first data-* attribute whose value is an http(s) address
    std::string_view rel;      // <link>: rel; <meta>: property or name
    std::size_t text_begin = 0; // its subtree's text is text.substr(text_begin, text_end - text_begin)
    std::size_t text_end = 0;
};

struct PageTree {
    PageTree() = default;
    PageTree(PageTree&&) = default;
    PageTree& operator=(PageTree&&) = default;
    PageTree(const PageTree&) = delete; // the elements' texts point into this tree's blocks
    PageTree& operator=(const PageTree&) = delete;

    std::vector<PageElement> elements;
    std::string text; // every text node, white space folded, blocks apart
    // Where the elements' tag names and attribute values are kept: a few large blocks
    // rather than an allocation per value.
    std::vector<std::unique_ptr<char[]>> blocks;
};

// The tree of a page's UTF-8 text. Broken markup is repaired as browsers do; script and
// style are left out of the text.
PageTree parse_page(std::string_view utf8_text);

// The element's visible text, trimmed.
std::string_view element_text(const PageTree& tree, const PageElement& element);

// True for h1 … h6.
inline bool is_heading(std::string_view tag) {
    return tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6';
}

// True when `element` lies inside `ancestor` (or is it).
inline bool is_inside(const PageTree& tree, int element, int ancestor) {
    return element >= ancestor && element < tree.elements[static_cast<std::size_t>(ancestor)].end;
}

} // namespace page_reader
