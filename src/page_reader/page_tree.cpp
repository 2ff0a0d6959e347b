#include "page_reader/page_tree.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace page_reader {

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::string_view name_of(const xmlNode* node) {
    return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

// An attribute's value as the HTML parser keeps it: one text node.
std::string_view value_of(const xmlAttr* attribute) {
    if (!attribute->children || !attribute->children->content)
        return {};
    return reinterpret_cast<const char*>(attribute->children->content);
}

bool starts_with_http(std::string_view value) {
    const auto lower = [&](std::size_t n) {
        std::string head(value.substr(0, n));
        for (char& c : head)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return head;
    };
    return lower(7) == "http://" || lower(8) == "https://";
}

// Elements after which text reads as a new line or cell.
bool is_block(std::string_view tag) {
    static const std::unordered_set<std::string_view> blocks = {
        "address", "article", "aside",  "blockquote", "br",     "dd",   "div", "dl",     "dt", "fieldset",
        "figcaption", "footer", "form", "h1",         "h2",     "h3",   "h4",  "h5",     "h6", "header",
        "hr",      "li",      "main",   "nav",        "ol",     "p",    "section", "table", "td", "tr",
        "th",      "ul",      "cite",   "center"};
    return blocks.contains(tag);
}

bool is_hidden_text(std::string_view tag) {
    return tag == "script" || tag == "style" || tag == "template" || tag == "noscript" || tag == "title";
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class TreeBuilder {
public:
    PageTree build(const xmlNode* root) {
        // Pre-order walk by the nodes' own links: no recursion, whatever the depth.
        const xmlNode* node = root;
        while (node) {
            enter(node);
            const bool descend = node->type == XML_ELEMENT_NODE && node->children;
            if (descend) {
                node = node->children;
                continue;
            }
            while (node) {
                leave(node);
                if (node == root)
                    return finish();
                if (node->next) {
                    node = node->next;
                    break;
                }
                node = node->parent;
            }
        }
        return finish();
    }

private:
    void enter(const xmlNode* node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (hidden_ == 0 && node->content)
                add_text(reinterpret_cast<const char*>(node->content));
            return;
        }
        if (node->type != XML_ELEMENT_NODE)
            return;
        const std::string_view tag = name_of(node);
        if (is_block(tag))
            space_pending_ = true;
        PageElement element;
        element.parent = open_.empty() ? -1 : open_.back();
        element.depth = static_cast<int>(open_.size());
        element.tag = std::string(tag);
        const bool linking = tag == "a" || tag == "base" || tag == "link" || tag == "area";
        std::string_view meta_name;
        for (const xmlAttr* a = node->properties; a; a = a->next) {
            const std::string_view name = a->name ? reinterpret_cast<const char*>(a->name) : "";
            if (name == "class") {
                element.class_name = value_of(a);
            } else if (name == "id") {
                element.id = value_of(a);
            } else if ((linking && name == "href") || (tag == "form" && name == "action") ||
                       (tag == "meta" && name == "content")) {
                element.href = value_of(a);
            } else if ((linking && name == "rel") || (tag == "meta" && name == "property")) {
                element.rel = value_of(a);
            } else if (tag == "meta" && name == "name") {
                meta_name = value_of(a);
            } else if (name.starts_with("data-") && element.data_url.empty() && starts_with_http(value_of(a))) {
                element.data_url = value_of(a);
            }
        }
        if (element.rel.empty())
            element.rel = meta_name;
        element.text_begin = tree_.text.size();
        if (is_hidden_text(tag))
            ++hidden_;
        open_.push_back(static_cast<int>(tree_.elements.size()));
        tree_.elements.push_back(std::move(element));
    }

    void leave(const xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE)
            return;
        const std::string_view tag = name_of(node);
        if (is_hidden_text(tag))
            --hidden_;
        if (is_block(tag))
            space_pending_ = true;
        const int index = open_.back();
        open_.pop_back();
        PageElement& element = tree_.elements[static_cast<std::size_t>(index)];
        element.end = static_cast<int>(tree_.elements.size());
        element.text_end = tree_.text.size();
    }

    void add_text(std::string_view raw) {
        for (char c : raw) {
            if (is_space(c)) {
                space_pending_ = true;
                continue;
            }
            if (space_pending_ && !tree_.text.empty() && tree_.text.back() != ' ')
                tree_.text.push_back(' ');
            space_pending_ = false;
            tree_.text.push_back(c);
        }
    }

    PageTree finish() {
        while (!open_.empty()) {
            PageElement& element = tree_.elements[static_cast<std::size_t>(open_.back())];
            element.end = static_cast<int>(tree_.elements.size());
            element.text_end = tree_.text.size();
            open_.pop_back();
        }
        return std::move(tree_);
    }

    PageTree tree_;
    std::vector<int> open_;
    int hidden_ = 0;
    bool space_pending_ = false;
};

} // namespace

PageTree parse_page(std::string_view utf8_text) {
    if (utf8_text.empty())
        return {};
    // libxml2 sets up its globals on first use, and not safely from two threads at once:
    // the engines of a run read their pages side by side.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                        HTML_PARSE_COMPACT | HTML_PARSE_NOBLANKS;
    const std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(
        utf8_text.data(), static_cast<int>(std::min<std::size_t>(utf8_text.size(), INT32_MAX)), nullptr, "UTF-8",
        options));
    if (!doc)
        return {};
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return {};
    return TreeBuilder().build(root);
}

std::string_view element_text(const PageTree& tree, const PageElement& element) {
    std::string_view text = std::string_view(tree.text).substr(element.text_begin, element.text_end - element.text_begin);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace page_reader
