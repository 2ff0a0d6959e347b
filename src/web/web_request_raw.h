#pragma once

// The raw-header request: one HTTP exchange built from a RawRequest, its answer with the
// body, the cookies the server set (returned and kept in the process cookie store, which
// this request sends from unless it carries cookies itself) and the raw header block.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>

#include "platform/http_transport.h"
#include "web/raw_request.h"

namespace web {

// How far one exchange may go.
struct RawLimits {
    std::stop_token stop{};     // a stop aborts the transfer; the answer holds what arrived so far
    std::size_t body_limit = 0; // a body past it fails the request, no cookie of it stored (0: no limit)
    std::optional<std::chrono::milliseconds> idle_timeout{}; // in place of the transport's default
};

// The exchange `request` asks for: request line parts, agent, header block, flags.
// Nullopt when nothing can be sent (no host, a port out of range).
std::optional<platform::HttpRequest> raw_http_request(const RawRequest& request);

RawAnswer web_request_raw(const RawRequest& request, const RawLimits& limits = {});

} // namespace web
