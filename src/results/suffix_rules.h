#pragma once

// The rules of a Public Suffix List in its text form, for the registrable domain of a
// plain host: the answer libpsl gives, from one pass over the host and one probe of a
// small table per label, instead of a binary search of the whole list with string
// comparisons for every label. Export and deduplication by domain ask it for every row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace results {

class SuffixRules {
public:
    // The list's text: one rule per line ("a.b", "*.a.b" or "!c.a.b"), "//" comments.
    explicit SuffixRules(std::string_view list_text);

    // The registrable domain at the end of `host` (lower-case): the longest public suffix
    // and one label more; empty when the host is itself a public suffix. Nothing for a
    // host these rules do not answer alike with libpsl, which is then asked instead: one
    // with a byte outside ASCII, an internationalised ("xn--") or empty label, or none.
    std::optional<std::string_view> registrable_domain(std::string_view host) const;

private:
    enum Flag : std::uint8_t { plain = 1, wildcard = 2, exception = 4 };
    struct Rule {
        std::uint32_t offset = 0; // into text_
        std::uint32_t length = 0;
        std::uint8_t flags = 0;
    };

    void add(std::string_view rule, std::uint8_t flag);
    std::size_t find_slot(std::uint64_t hash, std::string_view suffix) const;
    std::uint8_t flags_of(std::uint64_t hash, std::string_view suffix) const;

    std::string text_; // the list's own bytes, which the rules point into
    // Open addressing over a power of two of slots: a slot's tag (0: empty) is read on
    // every probe, and kept apart from the rules so that the probes stay in the cache.
    std::vector<std::uint32_t> tags_;
    std::vector<Rule> rules_;
};

} // namespace results
