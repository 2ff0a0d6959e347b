#pragma once

// Where the links of a result page lead. An engine sends many of its results through its
// own redirect ("/url?q=…", "/link?url=…", "…/ck/a?…&u=a1…"): the target is unwrapped from
// a parameter (percent- or base64-encoded), from the link's data-* address, or, for a
// redirect that hides it, left to the address the entry shows. The engine's own hosts
// are found on the page itself: its address, its forms, its canonical link, and the hosts
// that many links go through with varying tokens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_reader/page_tree.h"

namespace page_reader {

// The host of an http(s) address, lower case, without port; empty for another.
std::string host_of(std::string_view address);

// The distinguishing label of a host: "google" for www.google.co.uk, "so" for www.so.com.
std::string brand_of(std::string_view host);

// The address a redirect link carries inside it, if any.
std::optional<std::string> wrapped_target(std::string_view href);

struct LinkTarget {
    std::string address;  // absolute http(s), empty when the link leads nowhere readable
    std::string host;
    bool engine_own = false; // to the engine itself (navigation, its redirect without a readable target)
    bool opaque = false;     // the engine's redirect hiding its target
};

class EngineHosts {
public:
    // Learns the engine's hosts from the page and its address (empty when unknown).
    EngineHosts(const PageTree& tree, std::string_view page_address);

    // Where the link of element `a` (at `element` in the tree) leads.
    LinkTarget target_of(int element, const PageElement& a) const;

    bool is_engine_host(std::string_view host) const;

private:
    // What one link says by itself, read once.
    struct LinkFacts {
        std::string address; // absolute
        std::string host;
        std::optional<std::string> wrapped; // the address a redirect carries inside it
        bool token = false;                 // its query carries an unreadable token
    };

    std::string resolve(std::string_view href) const;

    std::vector<int> links_; // by element: its index in facts_, -1 for no readable link
    std::vector<LinkFacts> facts_;
    std::string base_;
    std::vector<std::string> hosts_;
    std::vector<std::string> brands_;
};

} // namespace page_reader
