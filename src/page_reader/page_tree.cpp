#include "page_reader/page_tree.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <array>
#include <memory>

namespace page_reader {

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::string_view name_of(const xmlNode* node) {
    return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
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
    static constexpr std::array<std::string_view, 30> blocks = {
        "address", "article", "aside", "blockquote", "br", "dd", "div", "dl", "dt", "fieldset",
        "figcaption", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
        "hr", "li", "main", "nav", "ol", "p", "section", "table", "td", "tr"};
    for (std::string_view block : blocks)
        if (tag == block)
            return true;
    return tag == "th" || tag == "ul" || tag == "cite" || tag == "center";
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
        element.class_name = attribute(node, "class");
        element.id = attribute(node, "id");
        if (tag == "a" || tag == "base" || tag == "link" || tag == "area") {
            element.href = attribute(node, "href");
            element.rel = attribute(node, "rel");
        } else if (tag == "form") {
            element.href = attribute(node, "action");
        } else if (tag == "meta") {
            element.href = attribute(node, "content");
            element.rel = attribute(node, "property");
            if (element.rel.empty())
                element.rel = attribute(node, "name");
        }
        for (const xmlAttr* a = node->properties; a; a = a->next) {
            const std::string_view name = a->name ? reinterpret_cast<const char*>(a->name) : "";
            if (!name.starts_with("data-") || !a->children || !a->children->content)
                continue;
            const std::string_view value = reinterpret_cast<const char*>(a->children->content);
            if (starts_with_http(value)) {
                element.data_url = std::string(value);
                break;
            }
        }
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
