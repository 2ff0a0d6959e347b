/*
 * Builds faulty answers for the loopback server as Reply values. Most start from the head that
 * ok_head writes, then cut, stall, drip or repeat bytes through Reply's close_after, hold_open,
 * drip_interval and endless fields. It also keeps one bound loopback port for refused connections.
 * ShortIdleTimeout swaps the platform's default idle time-out for as long as it lives.
 */
#include "support/fault_replies.h"

#include <stdexcept>

#include "platform/http_transport.h"
#include "support/test_sockets.h"

namespace test_support {

std::string ok_head(std::size_t content_length, std::string_view content_type) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(content_type) +
           "\r\nContent-Length: " + std::to_string(content_length) + "\r\nConnection: close\r\n\r\n";
}

Reply reset_in_head(std::string_view body, std::size_t keep) {
    Reply reply = Reply::raw(ok_head(body.size()) + std::string(body));
    // close_after counts from the first byte of the reply, so any keep shorter than the head ends
    // inside the head.
    reply.close_after = keep;
    reply.reset = true;
    return reply;
}

Reply cut_in_body(std::string_view body, std::size_t keep, bool reset) {
    Reply reply = Reply::raw(ok_head(body.size()) + std::string(body));
    // The cut falls keep bytes past the head: with a 90-byte head and keep 5, 95 bytes go out.
    reply.close_after = ok_head(body.size()).size() + keep;
    reply.reset = reset;
    return reply;
}

Reply stall_in_body(std::string_view body, std::size_t keep) {
    // The body is cut here rather than through close_after, so send_reply reports the reply
    // finished and hold_open keeps the connection up.
    Reply reply = Reply::raw(ok_head(body.size()) + std::string(body.substr(0, keep)));
    reply.hold_open = true;
    return reply;
}

Reply dripped(std::string_view body, std::chrono::milliseconds interval) {
    // No Connection line: the fewer bytes, the shorter the wait.
    Reply reply = Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
    reply.drip_interval = interval;
    return reply;
}

Reply chunked(std::string_view raw) {
    return Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
                      "Connection: close\r\n\r\n" +
                      std::string(raw));
}

Reply big_head(std::string_view body, std::size_t head_bytes) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    // Filler lines of 80 'f' characters are added until the head reaches head_bytes, so it can
    // pass that size by up to one line.
    for (int line = 0; head.size() < head_bytes; ++line)
        head += "X-Filler-" + std::to_string(line) + ": " + std::string(80, 'f') + "\r\n";
    head += "Set-Cookie: late=9; path=/\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n";
    return Reply::raw(head + std::string(body));
}

Reply long_body(std::size_t size, char fill) {
    Reply reply = Reply::raw(ok_head(size, "text/plain"));
    // The client stops reading at the announced length and closes; the next send fails
    // and the server ends the stream.
    reply.endless = std::string(64 * 1024, fill);
    return reply;
}

Reply endless_body() {
    Reply reply = Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    reply.endless = std::string(64 * 1024, 'e');
    return reply;
}

std::string refusing_host_port() {
    // Bound for the life of the process but never listening: the port cannot be taken by
    // anyone else, and a connection to it is refused at once.
    static const int port = [] {
        int bound = 0;
        if (sockets::bind_loopback(bound, 0) == sockets::no_socket)
            throw std::runtime_error("refusing port: bind");
        return bound;
    }();
    return "127.0.0.1:" + std::to_string(port);
}

// The previous default is read in the initializer before the new one is set, and the destructor
// restores it, so nested objects undo in reverse order.
ShortIdleTimeout::ShortIdleTimeout(std::chrono::milliseconds timeout) : saved_(platform::default_idle_timeout()) {
    platform::set_default_idle_timeout(timeout);
}

ShortIdleTimeout::~ShortIdleTimeout() {
    platform::set_default_idle_timeout(saved_);
}

} // namespace test_support
