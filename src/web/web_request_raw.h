#pragma once

// The raw-header request: takes its whole request from the fetch record in `file`,
// performs one HTTP exchange, and writes the result form (body, returned cookies, raw
// response header block) back over it. Every cookie the server sets is also kept in the
// process cookie store, which this request sends from unless it carries cookies itself.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/http_transport.h"
#include "web/fetch_record.h"

namespace web {

// The exchange a complete request record asks for: request line parts, agent, header
// block, flags. Nullopt when nothing can be sent (no host, a port out of range, a method
// other than GET and POST).
std::optional<platform::HttpRequest> raw_http_request(const FetchRecord& record);

// False when `file` holds no readable record; nothing is written then. When `cancel`
// turns true the transfer is aborted and the result form holds what arrived so far. A
// body past `body_limit` bytes (0: no limit) fails the request: the result form is
// empty and none of the answer's cookies is stored. `idle_timeout` replaces the
// transport's default one.
bool web_request_raw(MemoryFile& file, std::shared_ptr<const std::atomic<bool>> cancel = {}, std::size_t body_limit = 0,
                     std::optional<std::chrono::milliseconds> idle_timeout = std::nullopt);

} // namespace web
