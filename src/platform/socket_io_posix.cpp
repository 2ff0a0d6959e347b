/*
 * On Linux the received byte count comes from TCP_INFO's tcpi_bytes_received; a failed query gives
 * 0.
 */
#include "platform/socket_io.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::socket_io {

int close_socket(curl_socket_t socket) {
    return ::close(socket);
}

std::uint64_t bytes_received(curl_socket_t socket) {
    // Zeroed, so a kernel that fills a shorter struct leaves the count at 0.
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 ? info.tcpi_bytes_received : 0;
}

} // namespace platform::socket_io
