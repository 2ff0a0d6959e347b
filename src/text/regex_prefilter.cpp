/*
 * Reads a UTF-16 pattern just far enough to collect the literal pieces its top level spells out,
 * in order, as a LiteralChain. It gives nothing back when the pattern uses syntax the reader does
 * not follow, has a top-level alternation, or has no literal. PatternReader walks the pattern once
 * with one shared position: sequence calls atom and then quantifier for each element, and groups
 * recurse into sequence without keeping their elements. literal_chain then joins adjacent literals
 * into pieces, splitting at each separator, and notes whether a separator that can consume a line
 * feed comes before a piece.
 */
#include "text/regex_prefilter.h"

namespace text {

namespace {

constexpr char16_t line_feed = u'\n';
// Nesting beyond this is left to the engine, which rejects it anyway.
constexpr int max_depth = 200;

// One element of a parsed sequence: a literal character, or anything else (a group, a
// class, a quantified character, an assertion), which only separates literal pieces.
struct Element {
    bool literal = false;
    char16_t ch = 0;
    bool lf_free = true; // for a separator: it never consumes a line feed
};

// Summary of one nesting level: alternation is set by any "|" at that level, and lf_free is
// cleared by any element that may consume a line feed.
struct SequenceInfo {
    bool alternation = false;
    bool lf_free = true;
};

bool is_ascii_alnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads the pattern syntax that matters for literal pieces and gives up (returns false)
// on anything it does not follow exactly; giving up only costs the shortcut.
class PatternReader {
public:
    PatternReader(std::u16string_view pattern, bool caseless) : p_(pattern), caseless_(caseless) {}

    // Succeeds only when the whole pattern was read; a ")" with no opening group stops sequence at
    // depth 0 and fails.
    bool top_level(std::vector<Element>& out, SequenceInfo& info) {
        return sequence(0, &out, info) && pos_ == p_.size();
    }

private:
    bool at_end() const { return pos_ >= p_.size(); }
    // Gives 0 past the end, so the callers' tests against 0 mean the pattern ran out.
    char16_t peek(std::size_t ahead = 0) const { return pos_ + ahead < p_.size() ? p_[pos_ + ahead] : 0; }

    // Up to an unmatched ")" (left unread) or the end. `out` may be null inside groups.
    bool sequence(int depth, std::vector<Element>* out, SequenceInfo& info) {
        if (depth > max_depth)
            return false;
        while (!at_end()) {
            const char16_t c = peek();
            if (c == u')') {
                if (depth == 0)
                    return false;
                return true;
            }
            if (c == u'|') {
                ++pos_;
                info.alternation = true;
                continue;
            }
            Element element;
            if (!atom(depth, element))
                return false;
            bool quantified = false;
            if (!quantifier(quantified))
                return false;
            // A quantified literal may repeat or vanish, so it only separates pieces; it can take
            // a line feed only if it is one.
            if (quantified && element.literal) {
                element.literal = false;
                element.lf_free = element.ch != line_feed;
            }
            // A literal line feed becomes a separator that may consume one, so no piece ever holds
            // a line feed.
            if (element.literal && element.ch == line_feed)
                element = Element{false, 0, false};
            if (!element.literal && !element.lf_free)
                info.lf_free = false;
            if (out)
                out->push_back(element);
        }
        return true;
    }

    bool atom(int depth, Element& element) {
        const char16_t c = peek();
        switch (c) {
        case u'(':
            return group(depth, element);
        case u'[':
            // A class is taken as able to match a line feed, whatever it lists.
            element = Element{false, 0, false};
            return char_class();
        case u'.':
        case u'^':
        case u'$':
            ++pos_;
            // Under the LF-only newline convention "." never matches a line feed, and "^" and "$"
            // consume nothing.
            element = Element{false, 0, true};
            return true;
        case u'\\':
            return escape(element);
        case u'*':
        case u'+':
        case u'?':
        case u'{':
            return false;
        default:
            break;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A character outside the BMP: one character, two code units.
            pos_ += (c <= 0xDBFF && peek(1) >= 0xDC00 && peek(1) <= 0xDFFF) ? 2 : 1;
            element = Element{false, 0, true};
            return true;
        }
        ++pos_;
        literal(c, element);
        return true;
    }

    void literal(char16_t c, Element& element) {
        // Case-insensitive non-ASCII characters become separators, so caseless pieces hold only
        // code units below 0x80.
        if (caseless_ && c >= 0x80)
            element = Element{false, 0, true}; // its case partners are not worth listing
        else
            element = Element{true, caseless_ ? fold_case(c) : c, true};
    }

    bool group(int depth, Element& element) {
        ++pos_;
        bool zero_width = false;
        if (peek() == u'*')
            return false; // verbs such as (*ACCEPT) change what a match needs
        if (peek() == u'?') {
            if (peek(1) == u':') {
                pos_ += 2;
            } else if (peek(1) == u'=' || peek(1) == u'!') {
                pos_ += 2;
                zero_width = true;
            } else if (peek(1) == u'<' && (peek(2) == u'=' || peek(2) == u'!')) {
                pos_ += 3;
                zero_width = true;
            } else {
                return false; // inline options, named groups, comments, recursion
            }
        }
        SequenceInfo inner;
        if (!sequence(depth + 1, nullptr, inner) || peek() != u')')
            return false;
        ++pos_;
        // A lookaround consumes nothing, so it is line-feed free; any other group is line-feed
        // free only if its contents are: "(a\n)" is not.
        element = Element{false, 0, zero_width || inner.lf_free};
        return true;
    }

    bool char_class() {
        ++pos_;
        if (peek() == u'^')
            ++pos_;
        if (peek() == u']') { // "[]" and "[^]" are complete classes here
            ++pos_;
            return true;
        }
        while (!at_end()) {
            const char16_t c = peek();
            if (c == u']') {
                ++pos_;
                return true;
            }
            if (c == u'\\') {
                const char16_t next = peek(1);
                // \Q, \E and \c change how the following characters read, and a backslash at the
                // very end is incomplete.
                if (next == u'Q' || next == u'E' || next == u'c' || next == 0)
                    return false;
                pos_ += 2;
                continue;
            }
            // POSIX-style forms such as "[:" are not followed.
            if (c == u'[' && (peek(1) == u':' || peek(1) == u'.' || peek(1) == u'='))
                return false;
            ++pos_;
        }
        // An unclosed class reaches the end and gives up.
        return false;
    }

    bool escape(Element& element) {
        const char16_t c = peek(1);
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        pos_ += 2;
        // An escaped character that is not an ASCII letter or digit is the character itself.
        if (!is_ascii_alnum(c)) {
            literal(c, element);
            return true;
        }
        switch (c) {
        // \b and \B consume nothing and \d and \w never match a line feed; \D, \W, \s and \S can.
        case u'b':
        case u'B':
        case u'd':
        case u'w':
            element = Element{false, 0, true};
            return true;
        case u'D':
        case u'W':
        case u's':
        case u'S':
            element = Element{false, 0, false};
            return true;
        case u't':
            literal(u'\t', element);
            return true;
        case u'r':
            literal(u'\r', element);
            return true;
        case u'f':
            literal(u'\f', element);
            return true;
        case u'n':
            // \n is kept out of the pieces, as a literal line feed is.
            element = Element{false, 0, false};
            return true;
        default:
            return false; // back references, code points, properties, \K, \Q ...
        }
    }

    bool quantifier(bool& quantified) {
        quantified = false;
        const char16_t c = peek();
        if (c == u'*' || c == u'+' || c == u'?') {
            ++pos_;
        } else if (c == u'{') {
            // Accepts {n}, {n,} and {n,m}: for "a{2,5}" the digits run to the comma, then to "}",
            // and pos_ moves past it; "{,3}" gives up.
            std::size_t i = pos_ + 1;
            const std::size_t digits_start = i;
            while (i < p_.size() && is_digit(p_[i]))
                ++i;
            if (i == digits_start)
                return false; // a literal "{" or a form this engine version reads differently
            if (i < p_.size() && p_[i] == u',') {
                ++i;
                while (i < p_.size() && is_digit(p_[i]))
                    ++i;
            }
            if (i >= p_.size() || p_[i] != u'}')
                return false;
            pos_ = i + 1;
        } else {
            return true;
        }
        quantified = true;
        // A lazy or possessive suffix leaves the element just as quantified.
        if (peek() == u'?' || peek() == u'+')
            ++pos_;
        return true;
    }

    std::u16string_view p_;
    bool caseless_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<LiteralChain> literal_chain(std::u16string_view pattern, bool caseless) {
    std::vector<Element> elements;
    SequenceInfo info;
    PatternReader reader(pattern, caseless);
    // With a top-level "|", a match may take either branch, so no piece is required.
    if (!reader.top_level(elements, info) || info.alternation)
        return std::nullopt;

    LiteralChain chain;
    chain.caseless = caseless;
    chain.within_line = true;
    std::u16string current;
    bool line_feed_possible = false;
    for (const Element& element : elements) {
        if (element.literal) {
            // For "ab\sc" the elements are a, b, \s and c: pieces "ab" and "c", and within_line
            // turns false because \s may take a line feed; with "ab.c" it stays true. The flag is
            // never reset, so every piece after such a separator counts.
            if (current.empty() && line_feed_possible)
                chain.within_line = false;
            current.push_back(element.ch);
            continue;
        }
        if (!current.empty())
            chain.pieces.push_back(std::move(current));
        current.clear();
        if (!element.lf_free)
            line_feed_possible = true;
    }
    if (!current.empty())
        chain.pieces.push_back(std::move(current));
    // A pattern with no literal at its top level, such as "\d+", offers nothing to search for.
    if (chain.pieces.empty())
        return std::nullopt;
    return chain;
}

} // namespace text
