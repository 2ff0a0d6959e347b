/*
 * Tests two ways of making a time-limited HTTP request. timed_fetch takes positional options,
 * rewrites its URL argument and fills optional out-strings. fetch_in_time takes a RawRequest and
 * returns a RawAnswer that names its ending: answered, failed or timed out. A FakeHttpServer
 * supplies answers, and SilentService accepts a connection but never replies, so time limits, stop
 * tokens and aborted transfers can be watched from the server side. Requests abandoned at their
 * limit keep running on worker threads, so TearDown waits for those workers before the next test
 * starts.
 */
#include "web/timed_fetch.h"

#include <QCoreApplication>
#include <QTimer>

#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "support/gbk_literal.h"
#include "support/test_sockets.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::RecordedRequest;
using test_support::Reply;
namespace sockets = test_support::sockets;

// Written out here rather than taken from the code, so a changed byte shows.
const std::string TIMEOUT_TEXT =
    gbk(u8"超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些。");

// Accepts one connection, reads whatever comes and never answers; tells when the client
// has closed its end.
class SilentService {
public:
    // bind_loopback fills port_ and listens with a backlog of 4. The thread accepts at most one
    // connection, then reads and discards data until the client closes, an error occurs, or stop_
    // is woken.
    SilentService() {
        fd_ = sockets::bind_loopback(port_, 4);
        if (fd_ == sockets::no_socket)
            throw std::runtime_error("silent service: bind/listen");
        // The future is taken before the thread starts, so set_value can never come before
        // get_future.
        closed_ = closed_promise_.get_future();
        thread_ = std::thread([this] {
            // If the service is stopped before anyone connects, client stays no_socket and the
            // read loop is skipped.
            const sockets::Socket client = readable(fd_) ? sockets::accept_connection(fd_) : sockets::no_socket;
            char buffer[4096];
            while (client != sockets::no_socket && readable(client)) {
                const long got = sockets::receive_some(client, buffer, sizeof buffer);
                // A return of 0 is an orderly close by the client. A failure that is not a retry
                // case also counts as the client being gone.
                if (got == 0 || (got < 0 && !sockets::should_retry()))
                    break;
            }
            // This is set on every way out of the loop, so the wait in client_left_within also
            // ends when the service is stopped.
            closed_promise_.set_value();
            if (client != sockets::no_socket)
                sockets::close(client);
        });
    }
    // Waking stop_ lets the thread leave its poll, whether it is waiting for a connection or for
    // data. Joining comes before closing fd_, so the thread never polls a closed listening socket.
    ~SilentService() {
        stop_.wake(); // wakes a wait for a connection still under way
        thread_.join();
        sockets::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/su?wd=x"; }
    // Returns true once the reading thread has seen the client's end close, or the service has
    // stopped, within the bound.
    bool client_left_within(std::chrono::seconds bound) { return closed_.wait_for(bound) == std::future_status::ready; }

private:
    // Waits until `socket` has something to read; false when the service stops first.
    bool readable(sockets::Socket socket) {
        // Waits with no time limit on both the socket and the stop wakeup. A woken stop returns
        // false even when the socket is readable too.
        sockets::PollEntry fds[2] = {{socket, sockets::readable}, {stop_.socket(), sockets::readable}};
        return sockets::poll(fds, 2, -1) > 0 && !fds[1].revents;
    }

    sockets::Wakeup stop_;
    sockets::Socket fd_ = sockets::no_socket;
    int port_ = 0;
    std::promise<void> closed_promise_;
    std::future<void> closed_;
    std::thread thread_;
};

// The UI thread's wait needs an application object; one for the whole program.
class TimedFetch : public ::testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv, so both are static. The object is never
    // deleted and serves every test that follows.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_web";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    // Starts each test with an empty cookie store, so cookies from one test never reach another.
    void SetUp() override { platform::process_cookie_store().clear(); }
    // Abandoned workers must be gone before the next test, and before the process exit
    // tears libcurl's libraries down under them.
    void TearDown() override { EXPECT_TRUE(web::wait_for_fetch_workers(std::chrono::seconds(10))); }
};

struct PrefixCase {
    const char* name;
    std::string url; // "{HOST}" stands for the server's host:port
    std::string url_after;
    std::string target; // the request line's target, when checked
};

TEST_F(TimedFetch, SchemePrefixRuleIsCaseSensitive) {
    FakeHttpServer server([](const auto&) { return Reply::text("answer"); });
    const std::string host = server.host_port();
    const PrefixCase cases[] = {
        {"no scheme gains http://", host + "/su?a", "http://" + host + "/su?a", "/su?a"},
        {"http:// kept", "http://" + host + "/b", "http://" + host + "/b", "/b"},
        // Sent through the server as a proxy: the host becomes "http", which never
        // leaves this machine.
        {"upper-case HTTP:// gains a second prefix", "HTTP://" + host + "/c", "http://HTTP://" + host + "/c", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = c.url;
        const std::size_t before = server.request_count();
        // Only the upper-case case goes through the server as a proxy, because its host "http"
        // cannot be reached directly. Its request line is not compared, which is why that case's
        // target is empty.
        const auto proxy = c.url.starts_with("HTTP") ? host : "";
        EXPECT_EQ(web::timed_fetch(url, 0, proxy), "answer");
        EXPECT_EQ(url, c.url_after);
        // The index taken before the call picks out the one request this case sent.
        const auto seen = server.wait_for_request(before);
        ASSERT_TRUE(seen.has_value());
        if (!c.target.empty()) {
            EXPECT_EQ(seen->target, c.target);
        }
    }
}

TEST_F(TimedFetch, HttpsUrlKeptAsItIs) {
    // Port 443 on the loopback: refused at once, or not TLS; either way no answer.
    std::string url = "https://127.0.0.1/x";
    // The 5 is the time limit in seconds. The answer is ignored, because only the URL argument is
    // checked.
    web::timed_fetch(url, 0, {}, {}, {}, {}, 5);
    EXPECT_EQ(url, "https://127.0.0.1/x");
}

TEST_F(TimedFetch, EmptyOrBlankUrlMakesNoRequest) {
    FakeHttpServer server;
    // Covers the empty string, ASCII blanks, and GBK full-width spaces mixed with an ASCII space.
    for (const std::string& blank : {""s, "   "s, gbk(u8"　 　")}) {
        std::string url = blank;
        std::string headers = "untouched";
        EXPECT_EQ(web::timed_fetch(url, 0, {}, {}, {}, {}, std::nullopt, &headers), "");
        EXPECT_EQ(url, blank);
        EXPECT_EQ(headers, "untouched");
    }
    // No connection at all, not just no completed request.
    EXPECT_EQ(server.connection_count(), 0u);
}

TEST_F(TimedFetch, SilentServiceMeetsTheLimitAndTheTransferIsAborted) {
    SilentService service;
    std::string url = service.url();
    std::string headers = "untouched", cookies = "untouched";

    // The 1 before &headers is the limit in seconds; the 1 after it asks for UTF-8 conversion. A
    // time-out writes neither out-string.
    const auto result = web::timed_fetch(url, 0, {}, {}, {}, {}, 1, &headers, 1, &cookies);

    EXPECT_EQ(result, TIMEOUT_TEXT);
    EXPECT_EQ(headers, "untouched");
    EXPECT_EQ(cookies, "untouched");
    // Left running, the transfer would hold the connection until its idle time-out.
    EXPECT_TRUE(service.client_left_within(5s));
}

// A transport idle time-out shorter than the limit must not end the request first: a
// silent or stalled service gives the time-out message at the limit, not an early empty
// or partial answer.
TEST_F(TimedFetch, OnlyTheLimitEndsAWaitForASilentService) {
    // Both objects shorten a setting while they are in scope: the transport's idle time-out to 300
    // ms, and the default limit to 1500 ms.
    const test_support::ShortIdleTimeout short_idle(300ms);
    // This server sends part of a body and then stalls, so the idle time-out is met mid-transfer.
    FakeHttpServer stalled([](const auto&) { return test_support::stall_in_body("<p>list</p>", 3); });
    struct Case {
        const char* name;
        std::optional<int> limit; // nullopt: the default limit, shortened below
    };
    const test_support::ShortTimeLimit default_limit(1500ms);
    for (const Case& c : {Case{"named limit", 2}, Case{"default limit", std::nullopt}}) {
        for (const bool silent : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? " / never answers" : " / stalls mid-body"));
            SilentService service;
            std::string url = silent ? service.url() : stalled.url("/su");
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(web::timed_fetch(url, 0, {}, {}, {}, {}, c.limit), TIMEOUT_TEXT);
            const auto took = std::chrono::steady_clock::now() - start;
            // The named limit of 2 gives 2000 ms; the default case gives the shortened 1500 ms.
            // The answer must come at or after that time, and within one second more.
            const auto limit = c.limit ? std::chrono::milliseconds(*c.limit * 1000) : 1500ms;
            EXPECT_GE(took, limit);
            EXPECT_LT(took, limit + 1s);
        }
    }
}

TEST_F(TimedFetch, ZeroOrNegativeLimitTimesOutAtOnce) {
    FakeHttpServer server([](const auto&) { return Reply::text("fast"); });
    // Even though the server answers at once, a limit of 0 or -3 returns the time-out text.
    for (int limit : {0, -3}) {
        std::string url = server.url("/");
        EXPECT_EQ(web::timed_fetch(url, 0, {}, {}, {}, {}, limit), TIMEOUT_TEXT) << limit;
    }
}

// The wait is a plain one: no handler runs inside it, even on a thread with events.
TEST_F(TimedFetch, TheWaitDispatchesNoEvents) {
    FakeHttpServer server([](const auto&) {
        Reply reply = Reply::text("answer");
        // The delay keeps the wait going after the zero-delay timer is due, so a wait that
        // dispatched events would run its handler.
        reply.delay = 200ms;
        return reply;
    });
    bool fired = false;
    // The timer is only posted here. It can fire only when events are processed, so fired is still
    // false after the fetch and true after processEvents.
    QTimer::singleShot(0, [&] { fired = true; });
    std::string url = server.url("/");
    EXPECT_EQ(web::timed_fetch(url), "answer");
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST_F(TimedFetch, WaitsWithoutAnEventLoopOffTheUiThread) {
    FakeHttpServer server([](const auto&) { return Reply::text("from a plain thread"); });
    SilentService silent;
    std::string answered, timed_out;
    // A plain std::thread has no event loop. Both an answer and a time-out must still come back on
    // it.
    std::thread([&] {
        std::string url = server.url("/");
        answered = web::timed_fetch(url);
        url = silent.url();
        timed_out = web::timed_fetch(url, 0, {}, {}, {}, {}, 1);
    }).join();
    EXPECT_EQ(answered, "from a plain thread");
    EXPECT_EQ(timed_out, TIMEOUT_TEXT);
}

TEST_F(TimedFetch, StopAbortsTheRequestAndEndsTheWait) {
    SilentService service;
    web::RawRequest request;
    request.url = service.url();
    std::stop_source stop;
    // The jthread asks for a stop after 100 ms and is joined when it leaves scope, at the end of
    // the test.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    // The 60 s limit would never be reached within the checks below, so only the stop token can
    // end this wait early.
    const web::RawAnswer answer = web::fetch_in_time(request, 60s, stop.get_token());
    // Well before the limit; the service sees the client leave.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_NE(answer.ending, web::RawAnswer::Ending::answered);
    EXPECT_TRUE(service.client_left_within(5s));
}

struct ConversionCase {
    const char* name;
    std::string body;
    int conversion;
    std::string expected;
};

TEST_F(TimedFetch, BodyConversion) {
    // "0" keeps every byte, zero bytes included. "1" converts UTF-8 to GBK and stops at the first
    // zero byte, so "x" is dropped. "2" converts Big5 to simplified GBK. Any other value, here 7,
    // leaves the bytes as they are.
    const ConversionCase cases[] = {
        {"0 leaves bytes alone, zero bytes included", "\xE4\xB8\xAD\0x"s, 0, "\xE4\xB8\xAD\0x"s},
        {"other values leave bytes alone", "\xE4\xB8\xAD", 7, "\xE4\xB8\xAD"},
        {"1 converts UTF-8 up to the first zero byte", "\xE4\xB8\xAD\xE6\x96\x87\0x"s, 1, gbk(u8"中文")},
        {"2 converts Big5 to simplified GBK", "\xB8\xEA\xAE\xC6", 2, gbk(u8"资料")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case, so each body is served alone. c is captured by reference, which
        // is safe because the server ends with the loop body.
        FakeHttpServer server([&](const auto&) { return Reply::text(c.body); });
        std::string url = server.url("/");
        EXPECT_EQ(web::timed_fetch(url, 0, {}, {}, {}, {}, std::nullopt, nullptr, c.conversion), c.expected);
    }
}

TEST_F(TimedFetch, OptionsReachTheRequestAndOutValuesComeBack) {
    FakeHttpServer server([](const RecordedRequest&) {
        return Reply::status(302, "Found", {{"Location", "/elsewhere"}, {"Set-Cookie", "A=1; path=/"}}, "moved");
    });
    std::string url = server.url("/post");
    std::string headers, cookies;
    // The 1 makes the request a POST. Then come no proxy, an extra header line, the body "q=1",
    // the cookie text sent as Cookie, a 10 s limit, the headers out-string, conversion 0, the
    // cookies out-string, and false. With these options the 302 is not followed: one request is
    // made and its body is the result.
    const auto result = web::timed_fetch(url, 1, {}, "X-Extra: 1\r\n", "q=1", "k=v", 10, &headers, 0, &cookies, false);
    EXPECT_EQ(result, "moved");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 302 Found\r\n")) << headers;
    // The returned cookie keeps only its name=value, followed by ";", without the path attribute.
    EXPECT_EQ(cookies, "A=1;");
    ASSERT_EQ(server.request_count(), 1u);
    const auto seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "q=1");
    EXPECT_EQ(seen.header("X-Extra"), "1");
    EXPECT_EQ(seen.header("Cookie"), "k=v");
}

// The answer says how the request ended; a time-out is no text but its own ending.
TEST_F(TimedFetch, AnswerSaysHowTheRequestEnded) {
    FakeHttpServer server([](const RecordedRequest& request) {
        if (request.target == "/missing")
            return Reply::status(404, "Not Found", {{"Set-Cookie", "A=1; path=/"}}, "gone");
        return Reply::text("here");
    });
    SilentService silent;
    int closed_port;
    {
        // The server closes when the block ends, leaving a port where nothing listens, so a
        // connect to it is refused.
        FakeHttpServer gone;
        closed_port = gone.port();
    }
    struct Case {
        const char* name;
        std::string url;
        web::RawAnswer::Ending ending;
        int status;
        std::string body;
        std::string cookies;
    };
    const Case cases[] = {
        {"answered", server.url("/"), web::RawAnswer::Ending::answered, 200, "here", ""},
        {"an error answer is an answer", server.url("/missing"), web::RawAnswer::Ending::answered, 404, "gone", "A=1;"},
        {"refused", "http://127.0.0.1:" + std::to_string(closed_port) + "/", web::RawAnswer::Ending::failed, 0, "", ""},
        {"silent", silent.url(), web::RawAnswer::Ending::timed_out, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::RawRequest request;
        request.url = c.url;
        const web::RawAnswer answer = web::fetch_in_time(request, 1s);
        EXPECT_EQ(answer.ending, c.ending);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.returned_cookies, c.cookies);
        // The raw headers begin with the status line exactly when a status arrived. Every ending
        // without an answer has status 0.
        EXPECT_EQ(answer.raw_headers.starts_with("HTTP/1.1 " + std::to_string(c.status)), c.status != 0);
        // Error text is set only when the request failed, not when it timed out.
        EXPECT_EQ(answer.error.empty(), c.ending != web::RawAnswer::Ending::failed);
    }
}

TEST_F(TimedFetch, ServiceFailures) {
    int closed_port;
    {
        FakeHttpServer gone;
        closed_port = gone.port();
    }
    // With no reply, the case is "refused": it connects to the released port. A reply with reset
    // set cuts the connection before any answer.
    const std::pair<const char*, std::optional<Reply>> cases[] = {
        {"refused", std::nullopt},
        {"reset before any answer",
         [] {
             Reply r;
             r.reset = true;
             return r;
         }()},
        {"500 answer: its body", Reply::status(500, "Internal Server Error", {}, "oops")},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // For the refused case this server is never contacted, so *reply is only evaluated when a
        // reply exists.
        FakeHttpServer server([&](const auto&) { return *reply; });
        std::string url = reply ? server.url("/") : "http://127.0.0.1:" + std::to_string(closed_port) + "/";
        std::string headers = "untouched";
        const auto result = web::timed_fetch(url, 0, {}, {}, {}, {}, 10, &headers);
        EXPECT_EQ(result, std::string(name).starts_with("500") ? "oops" : "");
        if (std::string(name).starts_with("500")) {
            EXPECT_TRUE(headers.starts_with("HTTP/1.1 500")) << headers;
        } else {
            // A failure clears the headers out-string to empty, while a time-out leaves it
            // untouched.
            EXPECT_EQ(headers, "");
        }
    }
}

} // namespace
