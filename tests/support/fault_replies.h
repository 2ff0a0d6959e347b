#pragma once

// Misbehaving answers for the loopback server, shared by the fault-injection tests of
// every routine that goes to the network, and the means to watch what such answers cost:
// a port that refuses, a shortened idle time-out, the peak memory of a call.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "support/fake_http_server.h"
#include "support/process_memory.h"
#include "web/timed_fetch.h"

namespace test_support {

// "HTTP/1.1 200 OK" with Content-Type, Content-Length and "Connection: close": the head
// Reply::text puts before `body`.
std::string ok_head(std::size_t content_length, std::string_view content_type = "text/html; charset=utf-8");

// Reply::text(body) cut off `keep` bytes into its head, ended by a TCP reset.
Reply reset_in_head(std::string_view body, std::size_t keep);
// Reply::text(body) whose body stops after `keep` bytes: a reset, or an orderly close.
Reply cut_in_body(std::string_view body, std::size_t keep, bool reset);
// Reply::text(body) whose body stops after `keep` bytes while the connection stays open.
Reply stall_in_body(std::string_view body, std::size_t keep);
// A 200 answer with Content-Type and Content-Length, then `body`, one byte every `interval`.
Reply dripped(std::string_view body, std::chrono::milliseconds interval);
// A head announcing chunked transfer, then `raw` exactly as given, then close.
Reply chunked(std::string_view raw);
// A 200 answer whose head holds about `head_bytes` of filler header lines, then
// "Set-Cookie: late=9; path=/" as the last header line, then `body`.
Reply big_head(std::string_view body, std::size_t head_bytes);
// A 200 answer of `size` bytes of `fill`, produced on the fly: the server holds one
// small piece, never the whole body.
Reply long_body(std::size_t size, char fill = 'a');
// A 200 answer without length that never ends.
Reply endless_body();

// "127.0.0.1:<port>" where nothing listens: connecting is refused at once.
std::string refusing_host_port();

// Shortens the idle time-out of every request built while it lives.
class ShortIdleTimeout {
public:
    explicit ShortIdleTimeout(std::chrono::milliseconds timeout);
    ~ShortIdleTimeout();
    ShortIdleTimeout(const ShortIdleTimeout&) = delete;
    ShortIdleTimeout& operator=(const ShortIdleTimeout&) = delete;

private:
    std::chrono::milliseconds saved_;
};

// Shortens the limit of every time-limited fetch that names none, while it lives.
// Inline, so that only the tests of routines that fetch with a limit link the web library.
class ShortTimeLimit {
public:
    explicit ShortTimeLimit(std::chrono::milliseconds limit) : saved_(web::default_time_limit()) {
        web::set_default_time_limit(limit);
    }
    ~ShortTimeLimit() { web::set_default_time_limit(saved_); }
    ShortTimeLimit(const ShortTimeLimit&) = delete;
    ShortTimeLimit& operator=(const ShortTimeLimit&) = delete;

private:
    std::chrono::milliseconds saved_;
};

} // namespace test_support
