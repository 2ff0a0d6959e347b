#include "support/fault_replies.h"

#include <arpa/inet.h>
#include <fstream>
#include <malloc.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>

#include "platform/http_transport.h"

namespace test_support {

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); the kernel gives kB.
std::size_t status_bytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

} // namespace

std::string ok_head(std::size_t content_length, std::string_view content_type) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(content_type) +
           "\r\nContent-Length: " + std::to_string(content_length) + "\r\nConnection: close\r\n\r\n";
}

Reply reset_in_head(std::string_view body, std::size_t keep) {
    Reply reply = Reply::raw(ok_head(body.size()) + std::string(body));
    reply.close_after = keep;
    reply.reset = true;
    return reply;
}

Reply cut_in_body(std::string_view body, std::size_t keep, bool reset) {
    Reply reply = Reply::raw(ok_head(body.size()) + std::string(body));
    reply.close_after = ok_head(body.size()).size() + keep;
    reply.reset = reset;
    return reply;
}

Reply stall_in_body(std::string_view body, std::size_t keep) {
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
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
            throw std::runtime_error("refusing port: bind");
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return "127.0.0.1:" + std::to_string(port);
}

ShortIdleTimeout::ShortIdleTimeout(std::chrono::milliseconds timeout) : saved_(platform::default_idle_timeout()) {
    platform::set_default_idle_timeout(timeout);
}

ShortIdleTimeout::~ShortIdleTimeout() {
    platform::set_default_idle_timeout(saved_);
}

PeakMemory::PeakMemory() {
    // A fixed threshold keeps big blocks mapped on their own and unmapped when freed; the
    // allocator's own moving threshold would keep some in its heap, so a run's peak
    // would depend on what earlier allocations left behind.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Memory freed by earlier tests but kept by the allocator would hide what this call
    // takes afresh.
    ::malloc_trim(0);
    // "5" resets the high-water mark to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = status_bytes("VmRSS");
}

std::size_t PeakMemory::gained() const {
    const std::size_t peak = status_bytes("VmHWM");
    return peak > start_ ? peak - start_ : 0;
}

void limit_address_space(std::size_t extra) {
    const rlimit limit{status_bytes("VmSize") + extra, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        throw std::runtime_error("setrlimit");
}

} // namespace test_support
