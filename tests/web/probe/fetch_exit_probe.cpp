// A program that gives up on requests to a silent service and returns from main while
// they still wind down, for the test that ends a process with transfers under way:
//   fetch_exit_probe <address>

#include <chrono>

#include "platform/http_transport.h"
#include "web/timed_fetch.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    platform::init_http();
    web::RawRequest request;
    request.url = argv[1];
    for (int i = 0; i < 8; ++i)
        if (web::fetch_in_time(request, std::chrono::milliseconds(20)).ending != web::RawAnswer::Ending::timed_out)
            return 1;
    return 0;
}
