/*
 * Implements the same socket calls over Winsock. bind_loopback starts Winsock once before its
 * first socket, each new handle is made non-inheritable, and SOCKET_ERROR results become -1 as on
 * POSIX. poll runs through WSAPoll with the flags mapped to POLLRDNORM and POLLWRNORM. Wakeup is a
 * connected loopback TCP pair whose waker end sends a byte, and system_counts_received_bytes uses
 * such a pair to probe the platform's received-byte count.
 */
#include "support/test_sockets.h"

#include "platform/socket_io.h"

#include <winsock2.h>

#include <stdexcept>

namespace test_support::sockets {

namespace {

void start_winsock() {
    // The static lambda calls WSAStartup once; a failed start is remembered, and every later call
    // throws again.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        throw std::runtime_error("sockets: WSAStartup");
}

// Not handed down to child processes, as SOCK_CLOEXEC does on Debian: a death test's
// child must not keep a server's connection open.
Socket own(SOCKET socket) {
    // INVALID_SOCKET passes through unchanged; as a uintptr_t it equals no_socket, so callers test
    // against no_socket.
    if (socket != INVALID_SOCKET)
        ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
}

// Only normal data is asked for; WSAPoll reports errors and hang-ups without being asked.
short to_poll(short events) {
    return static_cast<short>(((events & readable) ? POLLRDNORM : 0) | ((events & writable) ? POLLWRNORM : 0));
}

// Priority-band data counts as readable too, so the portable flag covers both kinds of incoming
// data.
short from_poll(short revents) {
    return static_cast<short>(((revents & (POLLRDNORM | POLLRDBAND)) ? readable : 0) |
                              ((revents & POLLWRNORM) ? writable : 0) |
                              ((revents & (POLLERR | POLLNVAL)) ? failed : 0) | ((revents & POLLHUP) ? hung_up : 0));
}

// send and recv take an int length, so a size is capped at 2^30 bytes (1 GiB): a 3 GiB buffer
// moves at most 1 GiB per call.
int clamp(std::size_t size) {
    return static_cast<int>(size < (1u << 30) ? size : (1u << 30));
}

} // namespace

Socket bind_loopback(int& port, int backlog, int host) {
    start_winsock();
    const Socket socket = own(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (socket == no_socket)
        return no_socket;
    // No SO_REUSEADDR: on Windows it would let another socket take the same port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<unsigned>(host));
    address.sin_port = 0;
    // Winsock's bind and getsockname take an int length rather than socklen_t.
    int length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (backlog > 0 && ::listen(socket, backlog) != 0)) {
        ::closesocket(socket);
        return no_socket;
    }
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

Socket accept_connection(Socket listener) {
    const Socket socket = own(::accept(listener, nullptr, nullptr));
    if (socket == no_socket)
        return no_socket;
    // accept takes no flags here, so the new socket is made non-blocking afterwards with
    // ioctlsocket.
    u_long non_blocking = 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
    return socket;
}

long send_some(Socket socket, const char* data, std::size_t size) {
    const int sent = ::send(socket, data, clamp(size), 0);
    // SOCKET_ERROR becomes -1 to match the POSIX return, and the cause stays in WSAGetLastError
    // for should_retry.
    return sent == SOCKET_ERROR ? -1 : sent;
}

long receive_some(Socket socket, char* data, std::size_t size) {
    const int got = ::recv(socket, data, clamp(size), 0);
    return got == SOCKET_ERROR ? -1 : got;
}

bool should_retry() {
    // WSAEWOULDBLOCK is Winsock's single code for a call that would have blocked.
    const int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

void shutdown_sending(Socket socket) {
    ::shutdown(socket, SD_SEND);
}

void reset_on_close(Socket socket) {
    const linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
}

void close(Socket socket) {
    ::closesocket(socket);
}

int poll(PollEntry* entries, std::size_t count, int timeout_ms) {
    // Eight entries at most, as on POSIX; a larger count throws.
    WSAPOLLFD fds[8];
    if (count > sizeof fds / sizeof fds[0])
        throw std::logic_error("poll: too many sockets");
    for (std::size_t i = 0; i < count; ++i)
        fds[i] = {entries[i].socket, to_poll(entries[i].events), 0};
    int ready;
    do {
        // Retries only after WSAEINTR; any other failure returns -1, and the entries keep the zero
        // revents set above.
        ready = ::WSAPoll(fds, static_cast<ULONG>(count), timeout_ms);
    } while (ready == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR);
    for (std::size_t i = 0; i < count; ++i)
        entries[i].revents = from_poll(fds[i].revents);
    return ready == SOCKET_ERROR ? -1 : ready;
}

// Windows polls sockets only: a connected loopback pair, whose one unread byte keeps the
// watched end readable for good.
Wakeup::Wakeup() {
    int port = 0;
    const Socket listener = bind_loopback(port, 1);
    if (listener == no_socket)
        throw std::runtime_error("wake-up: listen");
    waker_ = own(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    // A blocking loopback connect completes against the backlog before accept is called. A failed
    // socket or connect leaves watched_ at no_socket.
    if (waker_ != no_socket && ::connect(waker_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        watched_ = own(::accept(listener, nullptr, nullptr));
    ::closesocket(listener);
    // Only waker_ can be open here, and it is closed before the throw, because the destructor does
    // not run when a constructor throws.
    if (watched_ == no_socket) {
        if (waker_ != no_socket)
            ::closesocket(waker_);
        throw std::runtime_error("wake-up: connect");
    }
}

Wakeup::~Wakeup() {
    ::closesocket(waker_);
    ::closesocket(watched_);
}

// The result is not checked: the watched end needs only one unread byte to stay readable.
void Wakeup::wake() {
    ::send(waker_, "x", 1, 0);
}

bool system_counts_received_bytes() {
    Wakeup connection; // a loopback TCP connection
    connection.wake();
    PollEntry entry{connection.socket(), readable};
    // Waits up to 5 s for the byte to arrive, so a zero count below means the system keeps no
    // count, not that the byte was late.
    poll(&entry, 1, 5000);
    // The cast hands the Winsock handle to the platform code as its curl socket type.
    return platform::socket_io::bytes_received(static_cast<curl_socket_t>(connection.socket())) > 0;
}

} // namespace test_support::sockets
