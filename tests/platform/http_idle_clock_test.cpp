#include "platform/http_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/fake_http_server.h"
#include "support/test_sockets.h"

// The idle clock restarts with every byte received, whether curl hands it over at once
// (a body of known length) or keeps it until more arrives (a head line, a chunk's size
// line with its extension).

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

TEST(HttpIdleClock, ADrippedAnswerLongerThanTheIdleTimeOutArrivesWhole) {
    if (!test_support::sockets::system_counts_received_bytes())
        GTEST_SKIP() << "the system does not count a connection's received bytes (as Wine, without SIO_TCP_INFO): "
                        "a head line that arrives slower than the idle time-out ends the request";
    struct Case {
        const char* name;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nhello, world"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "5;extension=aaaaaaaaaaaaaaaa\r\nhello\r\n7;more=bbbbbbbbbbbbbbbbbbbb\r\n, world\r\n0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server([&](const RecordedRequest&) {
            Reply reply = Reply::raw(c.reply);
            // Each byte well within the time-out; a head line or a size line takes longer.
            reply.drip_interval = std::chrono::milliseconds(15);
            return reply;
        });
        platform::HttpRequest request;
        request.host = "127.0.0.1";
        request.port = server.port();
        request.idle_timeout = std::chrono::milliseconds(250);
        const platform::HttpResponse response = platform::perform(request);
        EXPECT_TRUE(response.completed);
        EXPECT_EQ(response.body, "hello, world");
    }
}

} // namespace
