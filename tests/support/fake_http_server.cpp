/*
 * Runs the loopback test server. One acceptor thread polls the listening socket and the stop
 * wake-up, and hands each accepted socket to a new thread running serve. serve reads a head and
 * then the Content-Length bytes of the body, asks the current handler for a Reply, records the
 * request, and sends the reply through send_reply and send_all. Every blocking poll also watches
 * stop_, so the destructor's single wake unblocks the acceptor and all connection threads before
 * it joins them. mutex_ guards the handler, the records and the counters; threads_mutex_ guards
 * only the list of connection threads.
 */
#include "support/fake_http_server.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <stdexcept>

namespace test_support {

namespace {

// This caps a head that never ends. Once more than 1,048,576 bytes arrive without a blank line,
// serve stops reading and drops the connection.
constexpr std::size_t max_head = 1 << 20;

bool iequals(std::string_view a, std::string_view b) {
    // Case folding covers ASCII letters only. The four-iterator std::equal returns false when the
    // lengths differ, so "Host" never matches "Hostname".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trim(std::string_view s) {
    // Only spaces and tabs are stripped, from both ends; an all-blank view comes back empty.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Splits the head into request line and header lines; tolerates bare LF line ends.
void parse_head(RecordedRequest& request) {
    std::string_view head = request.raw_head;
    bool first = true;
    // The loop stops at the first empty line or at the end of raw_head. raw_head ends with the
    // blank line, so body bytes are never parsed as headers.
    while (!head.empty()) {
        const auto end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break;
        if (first) {
            first = false;
            const auto s1 = line.find(' ');
            // For "GET /a HTTP/1.1", s1=3 and s2=6, giving method "GET", target "/a" (length
            // 6-3-1=2) and version "HTTP/1.1". With no second space, the target runs to the end of
            // the line and version stays empty.
            const auto s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
            request.method = std::string(line.substr(0, s1));
            if (s1 != std::string_view::npos)
                request.target = std::string(line.substr(s1 + 1, s2 == std::string_view::npos ? s2 : s2 - s1 - 1));
            if (s2 != std::string_view::npos)
                request.version = std::string(line.substr(s2 + 1));
            continue;
        }
        const auto colon = line.find(':');
        // A header line without a colon is kept as a name with an empty value rather than dropped.
        if (colon == std::string_view::npos)
            request.headers.emplace_back(std::string(trim(line)), std::string());
        else
            request.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                         std::string(trim(line.substr(colon + 1))));
    }
}

std::size_t content_length(const RecordedRequest& request) {
    const auto value = request.header("Content-Length");
    if (!value)
        return 0;
    std::size_t n = 0;
    // A missing or non-numeric value gives 0, because from_chars leaves n untouched when it fails.
    // Trailing junk is ignored, so "12x" gives 12.
    std::from_chars(value->data(), value->data() + value->size(), n);
    return n;
}

std::string reason_line(int code, std::string_view reason) {
    return "HTTP/1.1 " + std::to_string(code) + " " + std::string(reason) + "\r\n";
}

} // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    // The first match wins, so a duplicated header reports only its earliest value; header_count
    // shows the duplicates.
    for (const auto& [key, value] : headers)
        if (iequals(key, name))
            return value;
    return std::nullopt;
}

std::size_t RecordedRequest::header_count(std::string_view name) const {
    return std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

Reply Reply::text(std::string_view body, std::string_view content_type) {
    return status(200, "OK", {{"Content-Type", std::string(content_type)}}, body);
}

Reply Reply::status(int code, std::string_view reason, std::vector<std::pair<std::string, std::string>> headers,
                    std::string_view body) {
    Reply reply;
    reply.bytes = reason_line(code, reason);
    bool has_length = false;
    for (const auto& [name, value] : headers) {
        // A caller-given Content-Length, in any letter case, replaces the computed one. This lets
        // a test announce a length that differs from the body.
        has_length = has_length || iequals(name, "Content-Length");
        reply.bytes += name + ": " + value + "\r\n";
    }
    if (!has_length)
        reply.bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // "Connection: close" is always added after any given headers and the length.
    reply.bytes += "Connection: close\r\n\r\n";
    reply.bytes += body;
    return reply;
}

Reply Reply::redirect(std::string_view location, int code) {
    // Only 301 and 303 get their own reason phrase; any other code, such as 307, is sent with
    // "Found".
    const char* reason = code == 301 ? "Moved Permanently" : code == 303 ? "See Other" : "Found";
    return status(code, reason, {{"Location", std::string(location)}});
}

Reply Reply::raw(std::string bytes) {
    Reply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

Reply Reply::never_answer() {
    Reply reply;
    // bytes stays empty, so send_all sends nothing and returns true, and serve goes straight to
    // its hold-open wait.
    reply.hold_open = true;
    return reply;
}

struct FakeHttpServer::Connection {
    std::thread thread;
    // The connection thread sets done after serve returns, so reap_finished can join that thread
    // without blocking.
    std::atomic<bool> done{false};
};

FakeHttpServer::FakeHttpServer(Handler handler, int loopback_host)
    : host_(loopback_host), handler_(std::move(handler)) {
    // This call leaves the bound port in port_, which port(), url() and host_port() report.
    listen_fd_ = sockets::bind_loopback(port_, 128, host_);
    if (listen_fd_ == sockets::no_socket)
        throw std::runtime_error("fake server: bind/listen");
    // The acceptor starts last, because accept_loop reads listen_fd_ at once.
    acceptor_ = std::thread([this] { accept_loop(); });
}

FakeHttpServer::~FakeHttpServer() {
    // The wake-up stays readable from now on, so every poll below wakes and returns.
    stop_.wake();
    // The acceptor is joined first, so no new thread can be added to threads_ while the existing
    // ones are joined.
    acceptor_.join();
    {
        std::lock_guard lock(threads_mutex_);
        for (auto& connection : threads_)
            connection->thread.join();
        threads_.clear();
    }
    // The listening socket is closed only after every thread that polls it has ended.
    sockets::close(listen_fd_);
}

std::string FakeHttpServer::url(std::string_view path) const {
    return "http://" + host_port() + std::string(path);
}

std::string FakeHttpServer::host_port() const {
    return "127.0.0." + std::to_string(host_) + ":" + std::to_string(port_);
}

void FakeHttpServer::set_handler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void FakeHttpServer::count_requests_only() {
    std::lock_guard lock(mutex_);
    keep_requests_ = false;
}

std::optional<RecordedRequest> FakeHttpServer::wait_for_request(std::size_t index,
                                                                std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wake-ups. After count_requests_only, requests_ stops
    // growing, so higher indices time out.
    if (!recorded_.wait_for(lock, timeout, [&] { return requests_.size() > index; }))
        return std::nullopt;
    return requests_[index];
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeHttpServer::request_count() const {
    std::lock_guard lock(mutex_);
    return request_total_;
}

std::size_t FakeHttpServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool FakeHttpServer::wait_stop(std::chrono::milliseconds timeout) const {
    sockets::PollEntry stop{stop_.socket(), sockets::readable};
    // A poll error counts as not stopped. send_reply uses the true result to cut a delay or drip
    // short.
    return sockets::poll(&stop, 1, static_cast<int>(timeout.count())) > 0;
}

void FakeHttpServer::record(RecordedRequest request) {
    {
        std::lock_guard lock(mutex_);
        // The index is assigned under the lock, so it follows recording order even across
        // connections.
        request.index = request_total_++;
        if (keep_requests_)
            requests_.push_back(std::move(request));
    }
    // Notifying after the lock is released lets a woken waiter take it at once.
    recorded_.notify_all();
}

void FakeHttpServer::reap_finished() {
    std::lock_guard lock(threads_mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        // Only threads whose serve has returned are joined here, so the acceptor never waits on a
        // live connection.
        if ((*it)->done) {
            (*it)->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

void FakeHttpServer::accept_loop() {
    for (;;) {
        sockets::PollEntry fds[2] = {{listen_fd_, sockets::readable}, {stop_.socket(), sockets::readable}};
        if (sockets::poll(fds, 2, -1) < 0)
            return;
        // Stop is checked before accepting, so once destruction begins no pending connection is
        // taken.
        if (fds[1].revents)
            return;
        const sockets::Socket fd = sockets::accept_connection(listen_fd_);
        // A failed accept is skipped and the loop polls again.
        if (fd == sockets::no_socket)
            continue;
        std::size_t number;
        {
            std::lock_guard lock(mutex_);
            // Connections are numbered from 0 in accept order, and this number becomes
            // RecordedRequest::connection.
            number = connections_++;
        }
        // Finished threads are joined on every accept, so threads_ stays small over runs with many
        // connections.
        reap_finished();
        auto connection = std::make_unique<Connection>();
        // raw stays valid inside the thread because its owner is erased only after done is true
        // and the thread has been joined.
        Connection* raw = connection.get();
        // The lock is held while the thread starts and is stored, so reap_finished and the
        // destructor never see a half-added entry.
        std::lock_guard lock(threads_mutex_);
        connection->thread = std::thread([this, fd, number, raw] {
            serve(fd, number);
            raw->done = true;
        });
        threads_.push_back(std::move(connection));
    }
}

bool FakeHttpServer::send_all(sockets::Socket fd, std::string_view data) {
    while (!data.empty()) {
        const long sent = sockets::send_some(fd, data.data(), data.size());
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        // A zero send, or an error worth retrying, falls through to a poll for writability instead
        // of spinning.
        if (sent < 0 && !sockets::should_retry())
            return false;
        sockets::PollEntry fds[2] = {{fd, sockets::writable}, {stop_.socket(), sockets::readable}};
        if (sockets::poll(fds, 2, -1) < 0)
            return false;
        if (fds[1].revents)
            return false;
        // An error or hang-up on the socket ends the send, just as a stop does.
        if (fds[0].revents & (sockets::failed | sockets::hung_up))
            return false;
    }
    return true;
}

bool FakeHttpServer::send_reply(sockets::Socket fd, const Reply& reply) {
    // A stop during the delay aborts before any byte is sent.
    if (reply.delay.count() > 0 && wait_stop(reply.delay))
        return false;
    std::string_view bytes = reply.bytes;
    if (reply.close_after)
        bytes = bytes.substr(0, std::min(*reply.close_after, bytes.size()));
    if (reply.drip_interval.count() > 0) {
        // Each byte goes out alone, with a wait between bytes but none after the last. For
        // example, 3 bytes at 100 ms take about 200 ms.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (!send_all(fd, bytes.substr(i, 1)))
                return false;
            if (i + 1 < bytes.size() && wait_stop(reply.drip_interval))
                return false;
        }
    } else if (!send_all(fd, bytes)) {
        return false;
    }
    // Returning false after a cut makes serve close or reset the connection instead of reading
    // another request.
    if (reply.close_after)
        return false;
    if (!reply.endless.empty()) {
        // Sending repeats until it fails, when the client closes or the server stops, so such a
        // reply never counts as finished.
        while (send_all(fd, reply.endless)) {
        }
        return false;
    }
    return true;
}

void FakeHttpServer::serve(sockets::Socket fd, std::size_t connection) {
    std::string buffer;
    bool reset = false;
    bool open = true;
    // Reads until `want` returns true, the peer closes, or the server stops.
    auto read_until = [&](auto want) {
        char chunk[16384];
        while (!want()) {
            const long got = sockets::receive_some(fd, chunk, sizeof chunk);
            if (got > 0) {
                buffer.append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            // A zero count is the peer's orderly close; any other failure that is not worth
            // retrying also ends reading.
            if (got == 0 || !sockets::should_retry())
                return false;
            sockets::PollEntry fds[2] = {{fd, sockets::readable}, {stop_.socket(), sockets::readable}};
            if (sockets::poll(fds, 2, -1) < 0)
                return false;
            if (fds[1].revents)
                return false;
        }
        return true;
    };

    while (open) {
        std::size_t head_end = std::string::npos;
        const bool have_head = read_until([&] {
            head_end = buffer.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                head_end += 4;
                return true;
            }
            // Some clients end lines with LF alone; accept that too.
            head_end = buffer.find("\n\n");
            if (head_end != std::string::npos) {
                head_end += 2;
                return true;
            }
            return buffer.size() > max_head;
        });
        // The loop exits on peer close, on stop, or on an over-long head with no blank line.
        if (!have_head || head_end == std::string::npos)
            break;

        RecordedRequest request;
        request.connection = connection;
        request.raw_head = buffer.substr(0, head_end);
        buffer.erase(0, head_end);
        parse_head(request);
        const std::size_t length = content_length(request);
        // The body read is best-effort. If the peer stops early, body holds whatever arrived, and
        // the result is not checked.
        read_until([&] { return buffer.size() >= length; });
        request.body = buffer.substr(0, std::min(length, buffer.size()));
        // Only the body is erased, so bytes of a pipelined next request stay in buffer for the
        // next turn.
        buffer.erase(0, request.body.size());

        Handler handler;
        {
            std::lock_guard lock(mutex_);
            // The handler is copied under the lock and called outside it, so set_handler never
            // waits behind a slow handler.
            handler = handler_;
        }
        const Reply reply = handler ? handler(request) : Reply::text("OK");
        // The request is recorded before the reply goes out, so wait_for_request can return while
        // a delayed or stalled reply is still being sent.
        record(std::move(request));

        const bool finished = send_reply(fd, reply);
        reset = reply.reset;
        if (reply.hold_open && finished) {
            // Wait for the client to leave or the server to stop; discard what it sends.
            buffer.clear();
            // This callback discards what arrives and never returns true, so read_until returns
            // only on close, error or stop.
            read_until([&] {
                buffer.clear();
                return false;
            });
            break;
        }
        // A reply that was cut, endless, reset or without keep_alive ends the loop after one
        // request.
        open = finished && reply.keep_alive && !reset;
    }

    // A reset aborts the connection; otherwise the sending side is shut down before closing, so
    // the client sees an orderly end.
    if (reset)
        sockets::reset_on_close(fd);
    else
        sockets::shutdown_sending(fd);
    sockets::close(fd);
}

} // namespace test_support
