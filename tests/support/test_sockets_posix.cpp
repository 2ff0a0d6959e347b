/*
 * Implements the loopback servers' socket calls over POSIX sockets, handing back raw descriptors
 * as Socket values. Failures come back as no_socket or -1 with errno left for should_retry to
 * read. poll maps the portable readable and writable flags onto pollfd entries and maps the
 * results back, and Wakeup is an eventfd that poll can watch.
 */
#include "support/test_sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support::sockets {

namespace {

// Only reading and writing are asked for; poll reports errors and hang-ups without being asked.
short to_poll(short events) {
    return static_cast<short>(((events & readable) ? POLLIN : 0) | ((events & writable) ? POLLOUT : 0));
}

short from_poll(short revents) {
    return static_cast<short>(((revents & POLLIN) ? readable : 0) | ((revents & POLLOUT) ? writable : 0) |
                              ((revents & (POLLERR | POLLNVAL)) ? failed : 0) | ((revents & POLLHUP) ? hung_up : 0));
}

} // namespace

Socket bind_loopback(int& port, int backlog, int host) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return no_socket;
    if (backlog > 0) {
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<unsigned>(host));
    // Port 0 lets the system choose; getsockname below reads back the port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || (backlog > 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return no_socket;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

Socket accept_connection(Socket listener) {
    // Non-blocking, so a read or write that would wait fails with EAGAIN instead; CLOEXEC keeps
    // the socket out of child processes.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return fd < 0 ? no_socket : fd;
}

long send_some(Socket socket, const char* data, std::size_t size) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE failure instead of a SIGPIPE.
    return ::send(socket, data, size, MSG_NOSIGNAL);
}

long receive_some(Socket socket, char* data, std::size_t size) {
    return ::recv(socket, data, size, 0);
}

bool should_retry() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void shutdown_sending(Socket socket) {
    ::shutdown(socket, SHUT_WR);
}

void reset_on_close(Socket socket) {
    const linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

void close(Socket socket) {
    ::close(socket);
}

int poll(PollEntry* entries, std::size_t count, int timeout_ms) {
    // A fixed array of eight entries: a larger count throws rather than overflowing it.
    pollfd fds[8];
    if (count > sizeof fds / sizeof fds[0])
        throw std::logic_error("poll: too many sockets");
    for (std::size_t i = 0; i < count; ++i)
        fds[i] = {entries[i].socket, to_poll(entries[i].events), 0};
    int ready;
    // Each retry after EINTR starts the full timeout again, so an interrupted wait can last longer
    // than timeout_ms in all.
    do {
        ready = ::poll(fds, count, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // When poll fails, revents keep the 0 set above, so every entry reads as not ready.
    for (std::size_t i = 0; i < count; ++i)
        entries[i].revents = from_poll(fds[i].revents);
    return ready;
}

// An event counter: once written it stays readable, and it costs one descriptor.
Wakeup::Wakeup() {
    // Nothing in Wakeup reads the counter, so once wake() adds to it the descriptor stays
    // readable.
    watched_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watched_ < 0)
        throw std::runtime_error("wake-up: eventfd");
}

Wakeup::~Wakeup() {
    ::close(watched_);
}

void Wakeup::wake() {
    // Any nonzero count makes the descriptor readable, so the write's result is not checked.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(watched_, &one, sizeof one);
}

bool system_counts_received_bytes() {
    return true;
}

} // namespace test_support::sockets
