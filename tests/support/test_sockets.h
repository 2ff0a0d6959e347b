#pragma once

// The socket calls of the loopback test servers, one implementation per system
// (test_sockets_posix.cpp, test_sockets_win.cpp): BSD sockets and poll on Debian,
// Winsock and WSAPoll on Windows, started once by the first call that needs it.

#include <cstddef>
#include <cstdint>

namespace test_support::sockets {

#ifdef _WIN32
using Socket = std::uintptr_t; // SOCKET
#else
using Socket = int;
#endif
inline constexpr Socket no_socket = static_cast<Socket>(-1);

// A TCP socket bound to 127.0.0.<host> on a port the system picks, which `port` gets. It
// listens with `backlog`, or with 0 stays bound without listening, so that a connection
// to it is refused. no_socket on failure.
Socket bind_loopback(int& port, int backlog, int host = 1);
// The next connection waiting on `listener`, non-blocking; no_socket when none.
Socket accept_connection(Socket listener);

// What one call moved: bytes (> 0), 0 when the peer has closed (receive only), -1 on
// failure; never a broken-pipe signal.
long send_some(Socket socket, const char* data, std::size_t size);
long receive_some(Socket socket, char* data, std::size_t size);
// Whether the failure of the last call is one to wait out and retry: the call would
// have blocked, or a signal interrupted it.
bool should_retry();

void shutdown_sending(Socket socket);
// Makes the close that follows end the connection with a TCP reset.
void reset_on_close(Socket socket);
void close(Socket socket);

// What poll waits for (`events`) and reports (`revents`).
enum : short { readable = 1, writable = 2, failed = 4, hung_up = 8 };
struct PollEntry {
    Socket socket;
    short events;
    short revents = 0;
};
// Waits until an entry is ready or `timeout_ms` passes (-1: no limit), again when a
// signal interrupts the wait. The number of ready entries, 0 on time-out, -1 on failure.
int poll(PollEntry* entries, std::size_t count, int timeout_ms);

// Whether the system tells how many bytes a connection has received (TCP_INFO on Debian,
// SIO_TCP_INFO on Windows 10 and later; Wine has none): the HTTP transport's idle clock
// needs it for a head that arrives slower than the idle time-out.
bool system_counts_received_bytes();

// Something poll can wait on that another thread wakes: from wake() on, its socket
// stays readable.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void wake();
    Socket socket() const { return watched_; }

private:
    Socket watched_ = no_socket;
    Socket waker_ = no_socket;
};

} // namespace test_support::sockets
