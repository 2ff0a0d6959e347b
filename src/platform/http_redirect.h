#pragma once

// Where a redirect answer sends the next request: the Location header read from a raw
// header block and resolved against the URL of the request that got it.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct RedirectTarget {
    bool secure = false;
    std::string host; // lower-case, without port
    int port = 80;
    std::string object_path; // path and query, never empty
};

// The Location value (trimmed, fragment removed) of a 301, 302, 303, 307 or 308 answer.
std::optional<std::string> redirect_location(int status, std::string_view raw_headers);

// Resolves `location` (absolute, scheme-relative, absolute-path or relative) against the
// current request. Nothing for schemes other than http and https or a malformed authority.
std::optional<RedirectTarget> resolve_redirect(bool secure, std::string_view host, int port,
                                               std::string_view object_path, std::string_view location);

// Whether the redirected request becomes a GET without body, as browsers do for
// 301, 302 and 303.
bool redirect_drops_body(int status, std::string_view verb);

} // namespace platform
