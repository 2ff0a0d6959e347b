#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/regex_prefilter.h"

namespace text {

namespace {

constexpr char16_t line_feed = u'\n';
constexpr std::size_t none = std::u16string_view::npos;

// The subject characters that fold to `folded`.
struct Variants {
    char16_t c[3];
};

Variants variants_of(char16_t folded, bool caseless) {
    if (!caseless || folded < u'a' || folded > u'z')
        return {{folded, folded, folded}};
    const auto upper = static_cast<char16_t>(folded - 0x20);
    const char16_t third = folded == u'k' ? u'\u212A' : folded == u's' ? u'\u017F' : upper;
    return {{folded, upper, third}};
}

// Where the backward scan stops: the first two characters of the piece it looks for,
// and line feeds when matches stay within a line.
struct Probe {
    Variants first;
    Variants second;
    bool two_characters;
    bool line_feeds;
};

Probe probe_for(const std::u16string& piece, bool caseless, bool line_feeds) {
    const bool two = piece.size() >= 2;
    return {variants_of(piece[0], caseless), variants_of(two ? piece[1] : piece[0], caseless), two, line_feeds};
}

bool is_one_of(char16_t c, const Variants& v) {
    return c == v.c[0] || c == v.c[1] || c == v.c[2];
}

bool probe_at(std::u16string_view s, std::size_t i, const Probe& probe) {
    const char16_t c = s[i];
    if (probe.line_feeds && c == line_feed)
        return true;
    if (!is_one_of(c, probe.first))
        return false;
    return !probe.two_characters || (i + 1 < s.size() && is_one_of(s[i + 1], probe.second));
}

// Eight code units at a time through the compiler's portable vector types: a page is
// mostly characters the scan passes over.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t lane_count = sizeof(Lanes) / sizeof(std::uint16_t);

Lanes load(const char16_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Lanes splat(char16_t c) {
    Lanes v = {};
    return v + static_cast<std::uint16_t>(c);
}

template <typename Mask> bool any_set(const Mask& mask) {
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof mask);
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The last offset before `end` where `probe` stops; none when there is none.
std::size_t find_back(std::u16string_view s, std::size_t end, const Probe& probe) {
    const Lanes f0 = splat(probe.first.c[0]), f1 = splat(probe.first.c[1]), f2 = splat(probe.first.c[2]);
    const Lanes s0 = splat(probe.second.c[0]), s1 = splat(probe.second.c[1]), s2 = splat(probe.second.c[2]);
    const Lanes lf = splat(line_feed);
    std::size_t pos = end;
    while (pos > 0) {
        // A block [pos - 8, pos) with the unit after each of its units readable.
        if (pos >= lane_count && pos < s.size()) {
            const Lanes v = load(s.data() + pos - lane_count);
            auto mask = (v == f0) | (v == f1) | (v == f2);
            if (probe.two_characters) {
                const Lanes next = load(s.data() + pos - lane_count + 1);
                mask &= (next == s0) | (next == s1) | (next == s2);
            }
            if (probe.line_feeds)
                mask |= v == lf;
            if (any_set(mask)) {
                for (std::size_t i = pos; i-- > pos - lane_count;)
                    if (probe_at(s, i, probe))
                        return i;
            }
            pos -= lane_count;
            continue;
        }
        --pos;
        if (probe_at(s, pos, probe))
            return pos;
    }
    return none;
}

// Whether the whole piece stands at `pos` and ends at or before `limit`.
bool piece_fits(std::u16string_view s, std::size_t pos, std::size_t limit, const std::u16string& piece, bool caseless) {
    if (piece.size() > limit - pos)
        return false;
    for (std::size_t j = 0; j < piece.size(); ++j) {
        const char16_t c = caseless ? fold_case(s[pos + j]) : s[pos + j];
        if (c != piece[j])
            return false;
    }
    return true;
}

// Taking each piece's last occurrence, from the last piece backwards, gives the latest
// offset at which the first piece starts with all the others after it in order. With
// `per_line` that is done for every line in the same backward pass, and a line's window
// runs from its start to that offset. Windows come out last first.
std::vector<StartWindow> scan(const LiteralChain& chain, std::u16string_view s, bool per_line) {
    std::vector<StartWindow> windows;
    const std::size_t piece_count = chain.pieces.size();
    std::vector<Probe> probes;
    for (const std::u16string& piece : chain.pieces)
        probes.push_back(probe_for(piece, chain.caseless, per_line));
    const Probe line_start_probe{{{line_feed, line_feed, line_feed}}, {}, false, true};

    std::size_t remaining = piece_count;
    std::size_t limit = s.size();
    std::size_t pos = s.size();
    for (;;) {
        const std::size_t hit = find_back(s, pos, probes[remaining - 1]);
        if (hit == none)
            break;
        pos = hit;
        if (per_line && s[hit] == line_feed) {
            remaining = piece_count;
            limit = hit;
            continue;
        }
        if (!piece_fits(s, hit, limit, chain.pieces[remaining - 1], chain.caseless))
            continue;
        limit = hit;
        if (--remaining > 0)
            continue;
        if (!per_line) {
            windows.push_back({0, hit});
            break;
        }
        const std::size_t line_feed_before = find_back(s, hit, line_start_probe);
        windows.push_back({line_feed_before == none ? 0 : line_feed_before + 1, hit});
        if (line_feed_before == none)
            break;
        pos = line_feed_before;
        remaining = piece_count;
        limit = line_feed_before;
    }
    return windows;
}

} // namespace

std::vector<StartWindow> start_windows(const LiteralChain& chain, std::u16string_view subject) {
    std::vector<StartWindow> windows = scan(chain, subject, chain.within_line);
    std::reverse(windows.begin(), windows.end());
    return windows;
}

} // namespace text
