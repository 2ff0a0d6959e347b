#pragma once

// A raw-header request run on a thread of the fetch pool and waited for under a time
// limit. The wait blocks the calling thread and dispatches nothing, so it belongs on a
// thread of its own (an expansion's, a run's), never on the UI thread. When the limit
// passes first the request is stopped and the answer says it timed out. Only the limit
// ends a silent service's wait: the request has no idle time-out shorter than it.

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "text/gbk.h"
#include "web/raw_request.h"

namespace web {

// The answer of `request`, or a timed-out answer once `time_limit` has passed. An answer
// over SUGGESTION_ANSWER_LIMIT bytes (web/answer_limits.h) fails the request. A stop of
// `stop` aborts the request under way, and the wait ends with it.
RawAnswer fetch_in_time(const RawRequest& request, std::chrono::milliseconds time_limit, std::stop_token stop = {});

// fetch_in_time with positional options. `url` gains "http://" in front (in the caller's
// variable too) unless it starts with "http://" or "https://" exactly. `method` 1 is
// POST, anything else GET. `time_limit` in seconds, the default limit when left out.
// `conversion` 1 converts the body from UTF-8, 2 from Big5 to simplified GBK, anything
// else returns it unchanged. The out-parameters are written only when supplied and only
// when the request ended in time; a time-out gives the time-out message as the body. An
// empty or blank `url` gives an empty result without a request.
text::ByteBlock timed_fetch(std::string& url, int method = 0, std::string_view proxy = {},
                            std::string_view headers = {}, std::string_view post_bytes = {},
                            std::string_view cookies = {}, std::optional<int> time_limit = std::nullopt,
                            std::string* returned_headers = nullptr, int conversion = 0,
                            std::string* returned_cookies = nullptr, bool follow_redirects = true);

// The limit of a fetch that names none: 60 s. Only tests change it, to meet the limit of
// routines that fetch without naming one in a second rather than a minute.
std::chrono::milliseconds default_time_limit();
void set_default_time_limit(std::chrono::milliseconds limit);

// Requests given up on wind down on their own once stopped. A process that is about to
// tear its libraries down (a test program at exit) waits for them here; true when no
// request is left.
bool wait_for_fetch_workers(std::chrono::milliseconds timeout);

} // namespace web
