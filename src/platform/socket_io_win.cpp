#include "platform/socket_io.h"

#include <mstcpip.h>
#include <winsock2.h>

namespace platform::socket_io {

int close_socket(curl_socket_t socket) {
    return ::closesocket(socket);
}

std::uint64_t bytes_received(curl_socket_t socket) {
    // SIO_TCP_INFO (Windows 10 1703 and later); older systems and Wine answer with an
    // error, and the transport then goes by the bytes libcurl hands over.
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned, nullptr, nullptr) !=
        0)
        return 0;
    return info.BytesIn;
}

} // namespace platform::socket_io
