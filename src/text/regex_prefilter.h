#pragma once

// A cheap proof of where a regular-expression match can start. Patterns built from
// literal text and "(.*?)"-style groups (the result-page entry pattern is one) need
// their literal pieces in order; when no such chain exists from some point on, no
// match can start there either. The engine is then asked only inside the windows
// that remain, which keeps a long line full of start characters but without an entry
// from costing one scan to the line's end per start character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Folds a character the way the engine's caseless mode pairs characters with the
// lower-case ASCII letters: their upper-case forms, KELVIN SIGN for "k" and LONG S for
// "s". Every other character stays as it is.
inline char16_t fold_case(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c | 0x20) : c;
    if (c == u'\u212A')
        return u'k';
    if (c == u'\u017F')
        return u's';
    return c;
}

struct LiteralChain {
    // Literal pieces every match holds in this order, without overlap. With
    // `caseless` they are ASCII only, folded with fold_case.
    std::vector<std::u16string> pieces;
    bool caseless = false;
    // Nothing a match consumes up to its last piece can be a line feed, so a match
    // starts and holds all its pieces within one line.
    bool within_line = false;
};

// The chain of `pattern` (engine syntax, compiled with "." not matching a line feed
// and no inline options); nothing when the pattern has no literal piece or uses
// syntax the analysis does not follow, in which case every start stays possible.
std::optional<LiteralChain> literal_chain(std::u16string_view pattern, bool caseless);

// Inclusive range of offsets at which a match may start.
struct StartWindow {
    std::size_t first;
    std::size_t last;
};

// The windows of `subject` in which a match of a pattern with `chain` may start, in
// increasing order. Outside them no match starts.
std::vector<StartWindow> start_windows(const LiteralChain& chain, std::u16string_view subject);

} // namespace text
