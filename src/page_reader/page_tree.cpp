/*
 * Turns UTF-8 page text into a flat PageTree by running libxml2's HTML parser with SAX callbacks.
 * TreeBuilder receives start, end and character events and appends each element in opening order
 * with its parent, depth and kept attributes. It gathers the visible text into one
 * whitespace-collapsed string whose offsets each element records. Attribute texts are copied into
 * blocks owned by the tree, so its string_views stay valid as long as the tree. parse_page sets
 * the parser up, runs it and returns the finished table.
 */
#include "page_reader/page_tree.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace page_reader {

namespace {

bool starts_with_http(std::string_view value) {
    const auto lower = [&](std::size_t n) {
        std::string head(value.substr(0, n));
        for (char& c : head)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return head;
    };
    // Lowers just the first seven or eight bytes for the comparison.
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
    // Text inside these, the page title included, never reaches tree.text.
    return tag == "script" || tag == "style" || tag == "template" || tag == "noscript" || tag == "title";
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Builds the table from the parser's events: no tree of the parser's own is made, so a
// large page costs no second copy of its elements and no freeing of one.
class TreeBuilder {
public:
    // Room for a page of `utf8_text`: about one element for every two tags written.
    explicit TreeBuilder(std::string_view utf8_text) {
        // A page holding 1000 '<' reserves 500 elements, and text room for half its bytes.
        tree_.elements.reserve(static_cast<std::size_t>(std::count(utf8_text.begin(), utf8_text.end(), '<')) / 2);
        tree_.text.reserve(utf8_text.size() / 2);
    }

    static const xmlSAXHandler& events() {
        // Built once in a static and copied into each parse's context; only the element and
        // character callbacks are set, with CDATA handled as characters.
        static const xmlSAXHandler handler = [] {
            xmlSAXHandler h{};
            h.startElement = [](void* builder, const xmlChar* name, const xmlChar** attributes) {
                static_cast<TreeBuilder*>(builder)->enter(as_text(name), attributes);
            };
            h.endElement = [](void* builder, const xmlChar* name) { static_cast<TreeBuilder*>(builder)->leave(as_text(name)); };
            h.characters = [](void* builder, const xmlChar* text, int length) {
                static_cast<TreeBuilder*>(builder)->add_text(text, length);
            };
            h.cdataBlock = h.characters;
            return h;
        }();
        return handler;
    }

    PageTree finish() {
        // Elements the parser left open end at the table's end, so end and text_end are set for
        // every element.
        while (!open_.empty()) {
            PageElement& element = tree_.elements[static_cast<std::size_t>(open_.back())];
            element.end = static_cast<int>(tree_.elements.size());
            element.text_end = tree_.text.size();
            open_.pop_back();
        }
        return std::move(tree_);
    }

private:
    static std::string_view as_text(const xmlChar* text) {
        return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
    }

    void enter(std::string_view tag, const xmlChar** attributes) {
        if (is_block(tag))
            space_pending_ = true;
        PageElement element;
        // open_ holds the indices of still-open elements; the innermost is the parent, and their
        // count is the depth.
        element.parent = open_.empty() ? -1 : open_.back();
        element.depth = static_cast<int>(open_.size());
        element.tag = keep(tag);
        const bool linking = tag == "a" || tag == "base" || tag == "link" || tag == "area";
        std::string_view meta_name;
        // Name and value in turn, a null name at the end; a value is null when the
        // attribute has none.
        for (const xmlChar** a = attributes; a && a[0]; a += 2) {
            const std::string_view name = as_text(a[0]);
            const std::string_view value = as_text(a[1]);
            if (name == "class") {
                element.class_name = keep(value);
            } else if (name == "id") {
                element.id = keep(value);
            } else if ((linking && name == "href") || (tag == "form" && name == "action") ||
                       (tag == "meta" && name == "content")) {
                element.href = keep(value);
            } else if ((linking && name == "rel") || (tag == "meta" && name == "property")) {
                element.rel = keep(value);
            } else if (tag == "meta" && name == "name") {
                meta_name = value;
            } else if (name.starts_with("data-") && element.data_url.empty() && starts_with_http(value)) {
                element.data_url = keep(value);
            }
        }
        // A meta's name stands in as rel only when it had no property.
        if (element.rel.empty())
            element.rel = keep(meta_name);
        element.text_begin = tree_.text.size();
        if (is_hidden_text(tag))
            ++hidden_;
        open_.push_back(static_cast<int>(tree_.elements.size()));
        tree_.elements.push_back(element);
    }

    // A copy of `value` in the tree's blocks.
    std::string_view keep(std::string_view value) {
        if (value.empty())
            return {};
        // A value that fits goes right after the previous one; otherwise a new block of 64 KB, or
        // of the value's size when larger, is started and the old one's remainder stays unused.
        // Each block is its own heap buffer, so views into it survive the block vector growing.
        if (value.size() > block_left_) {
            const std::size_t size = std::max(block_size, value.size());
            tree_.blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            block_next_ = tree_.blocks.back().get();
            block_left_ = size;
        }
        char* const kept = block_next_;
        std::copy(value.begin(), value.end(), kept);
        block_next_ += value.size();
        block_left_ -= value.size();
        return {kept, value.size()};
    }

    // The parser closes its elements in the order it opened them.
    void leave(std::string_view tag) {
        // Closes the innermost open element whatever tag the event names; end is one past its last
        // descendant, so its subtree is the elements from index+1 to end-1.
        if (open_.empty())
            return;
        if (is_hidden_text(tag) && hidden_ > 0)
            --hidden_;
        if (is_block(tag))
            space_pending_ = true;
        const int index = open_.back();
        open_.pop_back();
        PageElement& element = tree_.elements[static_cast<std::size_t>(index)];
        element.end = static_cast<int>(tree_.elements.size());
        element.text_end = tree_.text.size();
    }

    void add_text(const xmlChar* raw, int length) {
        if (hidden_ > 0 || !raw || length <= 0)
            return;
        for (const char c : std::string_view(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(length))) {
            if (is_space(c)) {
                space_pending_ = true;
                continue;
            }
            // Whitespace runs and block boundaries become a single space, written only before the
            // next visible character and never at the start: "<p>a</p>\n<p>b</p>" gives "a b".
            if (space_pending_ && !tree_.text.empty() && tree_.text.back() != ' ')
                tree_.text.push_back(' ');
            space_pending_ = false;
            tree_.text.push_back(c);
        }
    }

    static constexpr std::size_t block_size = 64 * 1024;

    PageTree tree_;
    char* block_next_ = nullptr;
    std::size_t block_left_ = 0;
    std::vector<int> open_;
    int hidden_ = 0;
    bool space_pending_ = false;
};

struct ContextFree {
    void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};

} // namespace

PageTree parse_page(std::string_view utf8_text) {
    if (utf8_text.empty())
        return {};
    // libxml2 sets up its globals on first use, and not safely from two threads at once:
    // the engines of a run read their pages side by side.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // The length is clamped to what the int parameter can hold.
    const std::unique_ptr<htmlParserCtxt, ContextFree> context(htmlCreateMemoryParserCtxt(
        utf8_text.data(), static_cast<int>(std::min<std::size_t>(utf8_text.size(), INT32_MAX))));
    if (!context)
        return {};
    TreeBuilder builder(utf8_text);
    *context->sax = TreeBuilder::events();
    context->userData = &builder;
    // The text is UTF-8 whatever the page declares: its charset was applied before.
    htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                          HTML_PARSE_NONET | HTML_PARSE_NOBLANKS | HTML_PARSE_IGNORE_ENC);
    // Switches the input decoding to UTF-8; when no handler is found the parse runs without the
    // switch.
    if (xmlCharEncodingHandler* utf8 = xmlFindCharEncodingHandler("UTF-8"))
        xmlSwitchToEncoding(context.get(), utf8);
    htmlParseDocument(context.get());
    // A document the parser still made is freed here; the result comes from the builder alone.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    return builder.finish();
}

std::string_view element_text(const PageTree& tree, const PageElement& element) {
    std::string_view text = std::string_view(tree.text).substr(element.text_begin, element.text_end - element.text_begin);
    // A range may begin with the separating space written before its first character, so "a<b>
    // x</b>" gives the b element " x", trimmed to "x".
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace page_reader
