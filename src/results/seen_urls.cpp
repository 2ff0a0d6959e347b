#include "results/seen_urls.h"

#include "text/gbk.h"

namespace results {

namespace {

// A GBK character as one symbol. The symbols of the characters that start with the
// same byte form one range: first byte << 9, then a flag for a second byte, then it.
constexpr std::uint32_t token_bits = 9;
constexpr std::size_t token_space = std::size_t{256} << token_bits;

std::uint32_t token_at(std::string_view text, std::size_t pos, std::size_t& length) {
    length = text::char_length(text, pos);
    const auto first = static_cast<unsigned char>(text[pos]);
    if (length == 1)
        return std::uint32_t{first} << token_bits;
    return (std::uint32_t{first} << token_bits) | 0x100u | static_cast<unsigned char>(text[pos + 1]);
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

SeenUrls::SeenUrls(std::size_t expected_bytes) : root_next_(token_space, none) {
    // A suffix automaton has fewer than two states per symbol.
    states_.reserve(expected_bytes + 16);
    edges_.reserve(expected_bytes / 2 + 16);
    states_.push_back({0, none});
}

std::int32_t SeenUrls::next_state(std::int32_t state, Token token) const {
    if (state == 0)
        return root_next_[token];
    const State& s = states_[state];
    if (s.target == none || s.token == token)
        return s.target;
    for (std::int32_t e = s.more_edges; e != none; e = edges_[e].next) {
        if (edges_[e].token == token)
            return edges_[e].target;
    }
    return none;
}

void SeenUrls::set_next_state(std::int32_t state, Token token, std::int32_t target) {
    if (state == 0) {
        root_next_[token] = target;
        return;
    }
    State& s = states_[state];
    if (s.target == none || s.token == token) {
        s.token = token;
        s.target = target;
        return;
    }
    for (std::int32_t e = s.more_edges; e != none; e = edges_[e].next) {
        if (edges_[e].token == token) {
            edges_[e].target = target;
            return;
        }
    }
    edges_.push_back({token, target, s.more_edges});
    s.more_edges = static_cast<std::int32_t>(edges_.size() - 1);
}

bool SeenUrls::has_token_with_first_byte(std::int32_t state, unsigned char lead) const {
    const Token low = Token{lead} << token_bits;
    const Token high = low + (1u << token_bits);
    if (state == 0) {
        for (Token t = low; t < high; ++t) {
            if (root_next_[t] != none)
                return true;
        }
        return false;
    }
    const State& s = states_[state];
    if (s.target != none && s.token >= low && s.token < high)
        return true;
    for (std::int32_t e = s.more_edges; e != none; e = edges_[e].next) {
        if (edges_[e].token >= low && edges_[e].token < high)
            return true;
    }
    return false;
}

// The online step of a suffix automaton over several texts: each address starts again
// from the root, so only substrings of single addresses get states, and a prefix met
// before reuses its states rather than adding new ones.
void SeenUrls::extend(Token token) {
    std::int32_t p = last_;
    const std::int32_t existing = next_state(p, token);
    if (existing != none) {
        if (states_[p].length + 1 == states_[existing].length) {
            last_ = existing;
            return;
        }
        last_ = split(p, token, existing);
        return;
    }
    const auto current = static_cast<std::int32_t>(states_.size());
    states_.push_back({states_[p].length + 1, 0});
    while (p != none && next_state(p, token) == none) {
        set_next_state(p, token, current);
        p = states_[p].link;
    }
    if (p != none) {
        const std::int32_t q = next_state(p, token);
        states_[current].link = states_[p].length + 1 == states_[q].length ? q : split(p, token, q);
    }
    last_ = current;
}

// Gives the strings of `q` up to `p`'s length + 1 a state of their own and returns it.
std::int32_t SeenUrls::split(std::int32_t p, Token token, std::int32_t q) {
    const auto clone = static_cast<std::int32_t>(states_.size());
    State copy = states_[q];
    copy.length = states_[p].length + 1;
    copy.more_edges = none;
    states_.push_back(copy);
    for (std::int32_t e = states_[q].more_edges; e != none; e = edges_[e].next)
        set_next_state(clone, edges_[e].token, edges_[e].target);
    while (p != none && next_state(p, token) == q) {
        set_next_state(p, token, clone);
        p = states_[p].link;
    }
    states_[q].link = clone;
    return clone;
}

void SeenUrls::add(std::string_view address) {
    joined_.append(address);
    joined_.append("\r\n");
    last_ = 0;
    for (std::size_t pos = 0, length = 0; pos < address.size(); pos += length)
        extend(token_at(address, pos, length));
}

bool SeenUrls::occurs(std::string_view address) const {
    if (address.empty())
        return !joined_.empty();
    if (has_line_break(address))
        return text::find(joined_, address) != text::npos;
    std::int32_t state = 0;
    std::size_t pos = 0;
    for (std::size_t length = 0; pos < address.size(); pos += length) {
        const Token token = token_at(address, pos, length);
        if (length == 1 && text::is_lead_byte(static_cast<unsigned char>(address[pos]))) {
            // A lead byte that ends the address matches whatever character it starts
            // in a kept address.
            return has_token_with_first_byte(state, static_cast<unsigned char>(address[pos]));
        }
        state = next_state(state, token);
        if (state == none)
            return false;
    }
    return true;
}

} // namespace results
