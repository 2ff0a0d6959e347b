#pragma once

// seen_urls of one deduplication: the kept addresses joined, each followed by CR LF,
// and whether an address occurs in that text as a substring starting on a character
// boundary. An address without CR or LF can only occur inside one kept address, so a
// suffix automaton over the kept addresses, read in GBK characters, answers it in time
// linear in the address; an address holding CR or LF is searched for in the joined text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace results {

class SeenUrls {
public:
    // `expected_bytes`: about how many address bytes will be added, to size the index once.
    explicit SeenUrls(std::size_t expected_bytes = 0);

    // An empty address occurs once anything has been kept, not before.
    bool occurs(std::string_view address) const;
    void add(std::string_view address);

private:
    using Token = std::uint32_t;
    static constexpr std::int32_t none = -1;

    // Most states have one outgoing edge: it is kept in the state itself, the others
    // in a list through edges_.
    struct State {
        std::int32_t length;
        std::int32_t link;
        Token token = 0;
        std::int32_t target = none;
        std::int32_t more_edges = none;
    };
    struct Edge {
        Token token;
        std::int32_t target;
        std::int32_t next;
    };

    std::int32_t next_state(std::int32_t state, Token token) const;
    void set_next_state(std::int32_t state, Token token, std::int32_t target);
    bool has_token_with_first_byte(std::int32_t state, unsigned char lead) const;
    void extend(Token token);
    std::int32_t split(std::int32_t p, Token token, std::int32_t q);

    std::string joined_;
    std::vector<State> states_;
    std::vector<Edge> edges_;
    std::vector<std::int32_t> root_next_; // the root has the most edges: a direct table
    std::int32_t last_ = 0;
};

} // namespace results
