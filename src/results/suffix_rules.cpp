#include "results/suffix_rules.h"

#include <algorithm>
#include <array>
#include <bit>

#include "text/gbk.h"

namespace results {

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A running hash over the bytes from the last to the first, so that the hash of every
// suffix of a host comes out of one pass from its end: a step of a shift and two adds
// per byte, then mixed once per suffix, since the steps alone spread the bits poorly.
constexpr std::uint64_t hash_seed = 5381;
std::uint64_t hash_step(std::uint64_t hash, char c) {
    return (hash << 5) + hash + static_cast<unsigned char>(c);
}
std::uint64_t mixed(std::uint64_t hash) {
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBULL;
    return hash ^ (hash >> 31);
}
std::uint64_t hash_of(std::string_view text) {
    std::uint64_t hash = hash_seed;
    for (auto c = text.rbegin(); c != text.rend(); ++c)
        hash = hash_step(hash, *c);
    return mixed(hash);
}
std::uint32_t tag_of(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 1; // never 0, the mark of an empty slot
}

} // namespace

SuffixRules::SuffixRules(std::string_view list_text) : text_(list_text) {
    const auto lines = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1;
    tags_.resize(std::bit_ceil(lines * 2)); // at most half full
    rules_.resize(tags_.size());
    std::string_view rest = text_;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        while (!line.empty() && text::is_space(line.front()))
            line.remove_prefix(1);
        if (line.empty() || line.starts_with("//"))
            continue;
        std::string_view rule =
            line.substr(0, static_cast<std::size_t>(std::find_if(line.begin(), line.end(), text::is_space) - line.begin()));
        std::uint8_t flag = plain;
        if (rule.starts_with('!')) {
            rule.remove_prefix(1);
            flag = exception;
        } else if (rule.starts_with("*.")) {
            rule.remove_prefix(2);
            flag = wildcard | plain; // "*.a.b" makes "a.b" a public suffix too
        } else if (rule.starts_with('*') || rule.find('.') == std::string_view::npos) {
            continue; // a lone label is a public suffix anyway
        }
        // Rules with other letters match only internationalised hosts, which libpsl answers.
        if (!rule.empty() && is_ascii(rule))
            add(rule, flag);
    }
}

void SuffixRules::add(std::string_view rule, std::uint8_t flag) {
    const std::uint64_t hash = hash_of(rule);
    const std::size_t slot = find_slot(hash, rule);
    if (tags_[slot] == 0) {
        tags_[slot] = tag_of(hash);
        rules_[slot] = {static_cast<std::uint32_t>(rule.data() - text_.data()),
                        static_cast<std::uint32_t>(rule.size())};
    }
    rules_[slot].flags |= flag;
}

// The slot that holds `suffix`, or the empty one where it would go.
std::size_t SuffixRules::find_slot(std::uint64_t hash, std::string_view suffix) const {
    const std::size_t mask = tags_.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (tags_[i] == 0)
            return i;
        if (tags_[i] == tag && std::string_view(text_).substr(rules_[i].offset, rules_[i].length) == suffix)
            return i;
    }
}

std::uint8_t SuffixRules::flags_of(std::uint64_t hash, std::string_view suffix) const {
    // Most suffixes of a host are no rule: their empty slot is all there is to read.
    const std::size_t slot = find_slot(hash, suffix);
    return tags_[slot] == 0 ? 0 : rules_[slot].flags;
}

std::optional<std::string_view> SuffixRules::registrable_domain(std::string_view host) const {
    // Where each label starts and the hash of the suffix from there, in one pass from
    // the end; hosts of more labels are left to libpsl.
    struct Suffix {
        std::size_t start;
        std::uint64_t hash;
    };
    std::array<Suffix, 16> suffixes; // filled up to count
    std::size_t count = 0;           // counted from the last label
    std::size_t label_end = host.size();
    std::uint64_t hash = hash_seed;
    const auto take = [&](std::size_t start) {
        const std::string_view label = host.substr(start, label_end - start);
        if (label.empty() || label.starts_with("xn--") || count == suffixes.size())
            return false;
        suffixes[count++] = {start, mixed(hash)};
        label_end = start == 0 ? 0 : start - 1;
        return true;
    };
    for (std::size_t i = host.size(); i-- > 0;) {
        const char c = host[i];
        if (static_cast<unsigned char>(c) >= 0x80 || (c == '.' && !take(i + 1)))
            return std::nullopt;
        hash = hash_step(hash, c);
    }
    if (!take(0))
        return std::nullopt;
    // From the left (the longest suffix, the last one found), the first suffix that is
    // public is the longest; the registrable domain is that suffix and the label before it.
    const auto suffix = [&](std::size_t n) { return host.substr(suffixes[n].start); };
    std::uint8_t flags = flags_of(suffixes[count - 1].hash, suffix(count - 1));
    for (std::size_t n = count; n-- > 0;) {
        bool is_public = n == 0; // a lone label always is
        std::uint8_t parent_flags = 0;
        if (!is_public) {
            parent_flags = flags_of(suffixes[n - 1].hash, suffix(n - 1));
            if (flags & exception)
                is_public = false;
            else if (flags & plain)
                is_public = true;
            else
                is_public = (parent_flags & wildcard) != 0;
        }
        if (is_public)
            return n + 1 == count ? std::string_view() : suffix(n + 1);
        flags = parent_flags;
    }
    return std::string_view(); // not reached: the last label is public
}

} // namespace results
