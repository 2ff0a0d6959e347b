#pragma once

// A loopback HTTP server for tests, on raw sockets so that a test sees the request bytes
// exactly as the client sent them (header order, case, spacing) and can script replies
// that misbehave: delay, stall, close early, reset, drip, never end.
//
// It binds 127.0.0.1 on port 0, serves each connection on its own thread, records every
// request in arrival order and answers through a handler the test sets. The destructor
// stops everything promptly, stalled connections included.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_sockets.h"

namespace test_support {

struct RecordedRequest {
    std::size_t index = 0;      // arrival order over the whole server, from 0
    std::size_t connection = 0; // which accepted connection carried it, from 0
    std::string raw_head;       // request line and header lines up to and including the blank line
    std::string body;           // Content-Length bytes after the head (fewer if the client stopped)
    std::string method;
    std::string target; // as on the request line
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers; // in order, values trimmed

    // The first header of that name (case-insensitive), if any.
    std::optional<std::string> header(std::string_view name) const;
    std::size_t header_count(std::string_view name) const;
};

// What the server does with one request. Steps run in this order: wait `delay`, send
// `bytes` (cut to `close_after` bytes, one byte per `drip_interval` if set), send `endless`
// forever if set, then: reset, keep the connection open, serve the next request on it
// (`keep_alive`), or close it.
struct Reply {
    std::string bytes;
    std::chrono::milliseconds delay{0};
    std::optional<std::size_t> close_after;
    std::chrono::milliseconds drip_interval{0};
    std::string endless;     // when not empty, sent again and again after `bytes`
    bool reset = false;      // end with a TCP reset rather than an orderly close
    bool hold_open = false;  // keep the connection open, sending nothing, until the client leaves
    bool keep_alive = false; // read the next request on the same connection

    // 200 with Content-Type, Content-Length and "Connection: close".
    static Reply text(std::string_view body, std::string_view content_type = "text/html");
    // Any status; the headers are sent in the order given, then Content-Length (unless
    // given) and "Connection: close", then the body.
    static Reply status(int code, std::string_view reason,
                        std::vector<std::pair<std::string, std::string>> headers = {}, std::string_view body = {});
    static Reply redirect(std::string_view location, int code = 302);
    // Raw bytes exactly as given.
    static Reply raw(std::string bytes);
    // Accepts the request and never answers.
    static Reply never_answer();
};

class FakeHttpServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Starts listening at once, on 127.0.0.<loopback_host>: servers on several of these
    // stand for several hosts. Without a handler every request gets Reply::text("OK").
    explicit FakeHttpServer(Handler handler = {}, int loopback_host = 1);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.<host>:<port>" followed by `path`.
    std::string url(std::string_view path = "/") const;
    // "127.0.0.<host>:<port>".
    std::string host_port() const;

    void set_handler(Handler handler);
    // Keeps only the count of requests from now on, not the requests themselves: for a
    // server that answers hundreds of thousands of them in a long measure.
    void count_requests_only();

    // Waits until request `index` (from 0) has been recorded; nullopt on time-out.
    std::optional<RecordedRequest> wait_for_request(std::size_t index,
                                                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    std::vector<RecordedRequest> requests() const;
    std::size_t request_count() const;
    std::size_t connection_count() const;

private:
    struct Connection;

    void accept_loop();
    void serve(sockets::Socket fd, std::size_t connection);
    bool send_reply(sockets::Socket fd, const Reply& reply);
    bool send_all(sockets::Socket fd, std::string_view data);
    bool wait_stop(std::chrono::milliseconds timeout) const;
    void record(RecordedRequest request);
    void reap_finished();

    sockets::Wakeup stop_;
    sockets::Socket listen_fd_ = sockets::no_socket;
    int port_ = 0;
    int host_ = 1;

    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::size_t request_total_ = 0;
    bool keep_requests_ = true;
    std::size_t connections_ = 0;

    std::mutex threads_mutex_;
    std::vector<std::unique_ptr<Connection>> threads_;
    std::thread acceptor_;
};

} // namespace test_support
