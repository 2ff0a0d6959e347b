#pragma once

// What the HTTP transport asks of a socket beyond libcurl (socket_io_posix.cpp,
// socket_io_win.cpp).

#include <curl/curl.h>

#include <cstdint>

namespace platform::socket_io {

int close_socket(curl_socket_t socket);
// Bytes the connection has received so far, head bytes included; 0 where the system
// cannot tell.
std::uint64_t bytes_received(curl_socket_t socket);

} // namespace platform::socket_io
