// The request routines against a loopback server that misbehaves in one way per case.
// Each fault runs through all three routines; a call never raises, never hangs past its
// time-out, and gives the body the routine keeps: what arrived, converted or not.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http_transport.h"
#include "support/core_application.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "support/gbk_literal.h"
#include "support/test_sockets.h"
#include "web/answer_limits.h"
#include "web/page_fetch.h"
#include "web/timed_fetch.h"
#include "web/web_request_raw.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::MiB;
using test_support::PeakMemory;
using test_support::RecordedRequest;
using test_support::Reply;
using Clock = std::chrono::steady_clock;

const std::string TIMEOUT_TEXT =
    gbk(u8"超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些。");

// The body every fault starts from: UTF-8 as a server sends it, a double-byte character
// at bytes 3 to 8.
const std::string BODY = reinterpret_cast<const char*>(u8"<p>中文 page</p>");

// A page request and a raw-header request wait for a silent server only as long as the
// idle time-out; it is shortened here so that a stall costs a second, not thirty.
constexpr auto SHORT_IDLE = 500ms;
// The time-limited fetch ignores the short idle time-out: only its own limit ends the wait.
constexpr int TIMED_LIMIT_S = 1;

web::RawAnswer raw_exchange(const std::string& url, std::stop_token stop = {}) {
    web::RawRequest request;
    request.url = url;
    return web::web_request_raw(request, {.stop = std::move(stop)});
}

struct Routine {
    const char* name;
    std::function<std::string(const std::string& url)> call;
};

const Routine PAGE{"fetch_page", [](const std::string& url) { return web::fetch_page({.url = url}).text; }};
const Routine RAW{"web_request_raw", [](const std::string& url) { return raw_exchange(url).body; }};
const Routine TIMED{"timed_fetch", [](const std::string& url) {
                        std::string in_out = url;
                        return web::timed_fetch(in_out, 0, {}, {}, {}, {}, TIMED_LIMIT_S);
                    }};

class WebFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The time-limited fetch dispatches events while it waits, as on the UI thread.
        test_support::ensure_core_application();
    }
    void SetUp() override { platform::process_cookie_store().clear(); }
    void TearDown() override {
        EXPECT_TRUE(web::wait_for_fetch_workers(std::chrono::seconds(10)));
        platform::process_cookie_store().clear();
    }

    test_support::ShortIdleTimeout short_idle_{SHORT_IDLE};
};

struct FaultCase {
    const char* name;
    std::function<Reply(const RecordedRequest&)> reply; // null: nothing listens
    std::string page;                                   // fetch_page
    std::string raw;                                    // web_request_raw, and timed_fetch unless...
    std::optional<std::string> timed;                   // ...this says otherwise
    bool needs_received_bytes = false; // the system must count a connection's bytes
};

Reply redirect_to_itself(const RecordedRequest& request) {
    return Reply::redirect(request.target);
}

std::vector<FaultCase> fault_cases() {
    const std::string half_char = BODY.substr(0, 5);   // "<p>" and two of the three bytes of 中
    const std::string whole_chars = BODY.substr(0, 9); // "<p>中文"
    const std::string invalid_utf8{'a', '\xFF', 'b', '\x80', 'c', '\xC0'};
    return {
        {"connection refused", nullptr, "", "", {}},
        {"reset mid-head", [](auto&) { return test_support::reset_in_head(BODY, 30); }, "", "", {}},
        {"reset mid-body inside a character",
         [](auto&) { return test_support::cut_in_body(BODY, 5, true); },
         "<p>?", // the half character decodes as a replacement character
         half_char,
         {}},
        {"orderly close mid-body",
         [](auto&) { return test_support::cut_in_body(BODY, 9, false); },
         gbk(u8"<p>中文"),
         whole_chars,
         {}},
        {"stall mid-body", [](auto&) { return test_support::stall_in_body(BODY, 9); }, gbk(u8"<p>中文"), whole_chars,
         TIMEOUT_TEXT},
        {"accepts and never answers", [](auto&) { return Reply::never_answer(); }, "", "", TIMEOUT_TEXT},
        // 1.5 s in all, its Content-Type line alone 0.6 s: longer than the idle time-out,
        // so the idle clock must restart with every byte, not with every whole line.
        {"drips the answer a byte at a time", [](auto&) { return test_support::dripped(BODY, 15ms); },
         gbk(u8"<p>中文 page</p>"), BODY, TIMEOUT_TEXT, true},
        {"invalid UTF-8", [=](auto&) { return Reply::text(invalid_utf8); }, "a?b?c?", invalid_utf8, {}},
        {"5xx with a body",
         [](auto&) { return Reply::status(503, "Service Unavailable", {}, "busy"); },
         "busy",
         "busy",
         {}},
        {"5xx without a body", [](auto&) { return Reply::status(500, "Internal Server Error"); }, "", "", {}},
        {"redirect loop", redirect_to_itself, "", "", {}},
        // curl gives up on a head past its own size limit.
        {"a head that never ends",
         [](auto&) {
             Reply reply = Reply::raw("HTTP/1.1 200 OK\r\n");
             // Many lines a send, so that the limit comes long before the time limit
             // even where small sends are slow.
             for (int i = 0; i < 100; ++i)
                 reply.endless += "X-Filler: " + std::string(80, 'f') + "\r\n";
             return reply;
         },
         "",
         "",
         {}},
        {"no HTTP at all", [](auto&) { return Reply::raw("NOT HTTP\r\n\r\nhello"); }, "", "", {}},
        // Chunked bodies that lie: what was decoded before the lie is kept.
        {"chunked, cut inside a chunk",
         [](auto&) { return test_support::chunked("5\r\nhello\r\nA\r\nwor"); },
         "hellowor",
         "hellowor",
         {}},
        {"chunked, no last chunk", [](auto&) { return test_support::chunked("5\r\nhello\r\n"); }, "hello", "hello", {}},
        {"chunked, size not hex",
         [](auto&) { return test_support::chunked("5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n"); },
         "hello",
         "hello",
         {}},
        {"chunked, size overflows",
         [](auto&) { return test_support::chunked("5\r\nhello\r\nFFFFFFFFFFFFFFFFFFFF\r\nworld\r\n0\r\n\r\n"); },
         "hello",
         "hello",
         {}},
        {"chunked, chunk longer than its size",
         [](auto&) { return test_support::chunked("3\r\nhello\r\n0\r\n\r\n"); },
         "hel",
         "hel",
         {}},
        {"chunked beside a Content-Length that lies",
         [](auto&) {
             return Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n"
                               "Connection: close\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
         },
         "hello",
         "hello",
         {}},
    };
}

TEST_F(WebFaults, EveryRoutineEndsWithWhatItKeeps) {
    FakeHttpServer server;
    for (const FaultCase& fault : fault_cases()) {
        if (fault.needs_received_bytes && !test_support::sockets::system_counts_received_bytes()) {
            std::cout << "[  SKIPPED ] case \"" << fault.name
                      << "\": the system does not count a connection's received bytes (as Wine)\n";
            continue;
        }
        server.set_handler(fault.reply);
        const std::string url =
            (fault.reply ? server.url("/p") : "http://" + test_support::refusing_host_port() + "/p");
        for (const Routine* routine : {&PAGE, &RAW, &TIMED}) {
            SCOPED_TRACE(std::string(fault.name) + " / " + routine->name);
            const std::string expected =
                routine == &PAGE ? fault.page : (routine == &TIMED && fault.timed ? *fault.timed : fault.raw);
            const std::size_t before = server.request_count();
            const auto start = Clock::now();
            EXPECT_EQ(routine->call(url), expected);
            const auto took = Clock::now() - start;
            if (expected == TIMEOUT_TEXT) {
                EXPECT_GE(took, std::chrono::seconds(TIMED_LIMIT_S));
                EXPECT_LT(took, 2 * std::chrono::seconds(TIMED_LIMIT_S));
            } else {
                // On a short idle time-out: done within a few seconds, whatever the server does.
                EXPECT_LT(took, 5s);
            }
            if (std::string_view(fault.name) == "redirect loop") {
                EXPECT_EQ(server.request_count() - before, 21u); // the first request and 20 redirects
            }
        }
    }
}

TEST_F(WebFaults, HundredKilobyteHeadIsReadWhole) {
    FakeHttpServer server([](const RecordedRequest&) { return test_support::big_head("ok", 100 * 1024); });
    const std::string url = server.url("/");

    EXPECT_EQ(web::fetch_page({.url = url}).text, "ok");

    const web::RawAnswer raw = raw_exchange(url);
    ASSERT_EQ(raw.ending, web::RawAnswer::Ending::answered);
    EXPECT_EQ(raw.body, "ok");
    EXPECT_EQ(raw.returned_cookies, "late=9;");
    EXPECT_TRUE(raw.raw_headers.ends_with("Set-Cookie: late=9; path=/\r\nContent-Length: 2\r\n"
                                          "Connection: close\r\n\r\n"));
    EXPECT_EQ(platform::process_cookie_store().header_for("127.0.0.1", "/"), "late=9");
}

// Without a limit the body is kept whole, and what the raw-header request takes on the
// way stays a small multiple of it: about 3 times the body at its peak, so one more copy
// of it on the way would break this bound.
TEST_F(WebFaults, FiftyMegabyteBodyComesBackWholeInBoundedMemory) {
    constexpr std::size_t size = 50 * MiB;
    FakeHttpServer server([](const RecordedRequest&) { return test_support::long_body(size); });
    const PeakMemory peak;
    const std::string body = RAW.call(server.url("/big"));
    const std::size_t gained = peak.gained();
    RecordProperty("peak_gain_mib_web_request_raw", std::to_string(gained / MiB));
    ASSERT_EQ(body.size(), size);
    EXPECT_EQ(std::count(body.begin(), body.end(), 'a'), static_cast<std::ptrdiff_t>(size));
    if (PeakMemory::measurable()) {
        EXPECT_LE(gained, 7 * size / 2) << "peak gain " << gained / MiB << " MiB";
    }
}

// A result page over 16 MB and a suggestion answer over 1 MB fail as soon as they pass
// their limit: nothing of them is used, and the process never holds much more than the
// limit, however long the answer would have gone on.
TEST_F(WebFaults, AnswersPastTheirLimitFailEarly) {
    struct Bound {
        const Routine& routine;
        std::size_t limit;
    };
    for (const Bound& bound : {Bound{PAGE, web::RESULT_PAGE_LIMIT}, Bound{TIMED, web::SUGGESTION_ANSWER_LIMIT}}) {
        for (const bool endless : {false, true}) {
            SCOPED_TRACE(std::string(bound.routine.name) + (endless ? " / endless" : " / one byte over"));
            const std::size_t limit = bound.limit;
            FakeHttpServer server([&](const RecordedRequest& request) {
                if (request.target == "/at")
                    return test_support::long_body(limit);
                return endless ? test_support::endless_body() : test_support::long_body(limit + 1);
            });
            EXPECT_EQ(bound.routine.call(server.url("/at")).size(), limit);
            const PeakMemory peak;
            const auto start = Clock::now();
            EXPECT_EQ(bound.routine.call(server.url("/over")), "");
            EXPECT_LT(Clock::now() - start, 5s);
            const std::size_t gained = peak.gained();
            // The body grows by doubling, so it may hold twice the limit just before it
            // passes it; the page's text is never built.
            if (PeakMemory::measurable()) {
                EXPECT_LE(gained, 2 * limit + 4 * MiB) << "peak gain " << gained / MiB << " MiB";
            }
        }
    }
}

// Without a limit only its caller ends a body that never ends: the raw-header request
// stops when its caller asks it to, with what has arrived. The time-limited fetch has a limit,
// and fails at it well before its time limit.
TEST_F(WebFaults, EndlessBodyEndsByStopOrByTheLimit) {
    FakeHttpServer server([](const RecordedRequest&) { return test_support::endless_body(); });

    std::stop_source stop;
    std::thread stopper([&] {
        server.wait_for_request(0);
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    const web::RawAnswer raw = raw_exchange(server.url("/endless"), stop.get_token());
    stopper.join();
    EXPECT_EQ(raw.status, 200);
    EXPECT_FALSE(raw.error.empty());
    const std::string& body = raw.body;
    EXPECT_GT(body.size(), 0u);
    EXPECT_EQ(std::count(body.begin(), body.end(), 'e'), static_cast<std::ptrdiff_t>(body.size()));

    std::string url = server.url("/endless");
    const auto start = Clock::now();
    EXPECT_EQ(web::timed_fetch(url, 0, {}, {}, {}, {}, 5), "");
    EXPECT_LT(Clock::now() - start, 3s);
}

// Nothing bounds a body, so on one that never ends memory runs out at last: the request
// then ends with what it holds and returns it, rather than throwing through curl.
TEST(WebFaultsDeathTest, MemoryRunningOutEndsTheRequestWithWhatItHolds) {
    if (!PeakMemory::measurable())
        GTEST_SKIP() << "a sanitizer's allocator ends the process when memory runs out";
    if (!test_support::memory_limit_enforced())
        GTEST_SKIP() << "the system does not hold a process to a memory limit (Wine ignores a job's limit)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FakeHttpServer server([](const RecordedRequest&) { return test_support::endless_body(); });
            test_support::limit_address_space(512 * MiB);
            const std::string body = raw_exchange(server.url("/")).body;
            const bool whole = !body.empty() && body.find_first_not_of('e') == std::string::npos;
            std::_Exit(whole ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
