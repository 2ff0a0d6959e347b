#pragma once

// One raw-header request run on a worker thread of its own, waited for under a time
// limit. On the UI thread the wait keeps dispatching events, so the window repaints and
// takes input, and handlers (another timed_fetch among them) may run nested inside it.
// When the limit passes first, the request is cancelled and the time-out message is the
// result. Only the limit ends a silent service's wait: the request has no idle time-out
// shorter than it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace web {

// `url` gains "http://" in front (in the caller's variable too) unless it starts with
// "http://" or "https://" exactly. `method` 1 is POST, anything else GET. `time_limit` in
// seconds, 60 when left out. `conversion` 1 converts the body from UTF-8, 2 from Big5 to
// simplified GBK, anything else returns it unchanged. The out-parameters are written only
// when supplied and only when the request ended in time. An empty or blank `url` gives an
// empty result without a request. An answer over SUGGESTION_ANSWER_LIMIT bytes
// (web/answer_limits.h) fails the request: the result is empty.
text::ByteBlock timed_fetch(std::string& url, int method = 0, std::string_view proxy = {},
                            std::string_view headers = {}, std::string_view post_bytes = {},
                            std::string_view cookies = {}, std::optional<int> time_limit = std::nullopt,
                            std::string* returned_headers = nullptr, int conversion = 0,
                            std::string* returned_cookies = nullptr, bool follow_redirects = true);

// The limit of a fetch that names none: 60 s. Only tests change it, to meet the limit of
// routines that fetch without naming one in a second rather than a minute.
std::chrono::milliseconds default_time_limit();
void set_default_time_limit(std::chrono::milliseconds limit);

// Abandoned workers wind down on their own once their transfer is cancelled. A process
// that is about to tear its libraries down (a test program at exit) waits for them here;
// true when no request is left. A worker thread that waits for its next request (see
// web/worker_threads.h) holds nothing of the last one.
bool wait_for_fetch_workers(std::chrono::milliseconds timeout);

} // namespace web
