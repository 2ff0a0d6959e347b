#pragma once

// The raw-header request: takes its whole request from the fetch record in `file`,
// performs one HTTP exchange, and writes the result form (body, returned cookies, raw
// response header block) back over it. Every cookie the server sets is also kept in the
// process cookie store, which this request sends from unless it carries cookies itself.

#include <atomic>
#include <memory>

#include "web/fetch_record.h"

namespace web {

// False when `file` holds no readable record; nothing is written then. When `cancel`
// turns true the transfer is aborted and the result form holds what arrived so far.
bool web_request_raw(MemoryFile& file, std::shared_ptr<const std::atomic<bool>> cancel = {});

} // namespace web
