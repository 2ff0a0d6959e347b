// Keyword expansion against a suggestion service that misbehaves for the first keyword
// and answers the second. Whatever the fault, the run ends, appends the suggestions the
// answer as it arrived holds (none when its list is not whole), and goes on with the
// next keyword.

#include "keywords/expand_keywords.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_boxes.h"
#include "support/core_application.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test_support::FakeHttpServer;
using test_support::MiB;
using test_support::RecordedRequest;
using test_support::Reply;
using Clock = std::chrono::steady_clock;

using keywords_test::FakeBoxes;
using keywords_test::jsonp;

const std::string ANSWER = jsonp(R"("a1","a2")");
// Up to and including the first item's closing quote: the end marker has not arrived.
const std::size_t BEFORE_END = ANSWER.find("a2");

bool for_first_keyword(const RecordedRequest& request) {
    return request.target.starts_with("/su?wd=%61&");
}

class ExpansionFaults : public testing::Test {
protected:
    // Expansion runs on the window's thread: its waits dispatch events there.
    static void SetUpTestSuite() { test_support::ensure_core_application(); }

    // Only the fetch's time limit ends a stalled answer: 2 s here rather than 60.
    test_support::ShortTimeLimit short_limit_{2s};
};

struct FaultCase {
    const char* name;
    std::function<Reply(const RecordedRequest&)> first_answer;
    std::string appended; // for the first keyword
};

TEST_F(ExpansionFaults, FaultyAnswerAppendsWhatItHoldsAndTheRunGoesOn) {
    const std::vector<FaultCase> cases = {
        {"reset mid-head", [](auto&) { return test_support::reset_in_head(ANSWER, 30); }, ""},
        {"reset before the end marker", [](auto&) { return test_support::cut_in_body(ANSWER, BEFORE_END, true); }, ""},
        {"closed after the end marker",
         [](auto&) { return test_support::cut_in_body(ANSWER + "/* more */", ANSWER.size(), false); }, "a1\r\na2\r\n"},
        {"stall before the end marker", [](auto&) { return test_support::stall_in_body(ANSWER, BEFORE_END); }, ""},
        // An answer not ended in time is the time-out message, whatever part of it arrived.
        {"stall after the end marker",
         [](auto&) { return test_support::stall_in_body(ANSWER + "/* more */", ANSWER.size()); }, ""},
        {"accepts and never answers", [](auto&) { return Reply::never_answer(); }, ""},
        // About half a second in all, well inside the time limit even on a loaded machine:
        // the answer counts.
        {"drips the answer a byte at a time", [](auto&) { return test_support::dripped(R"("s":["d1"]});)", 5ms); },
         "d1\r\n"},
        // The answer is taken as GBK bytes as it stands: nothing is converted or checked...
        {"invalid UTF-8", [](auto&) { return Reply::text(jsonp("\"\xFF\x80\"")); }, "\xFF\x80\r\n"},
        // ...and read as GBK: a lead byte takes the closing quote with it, so the list has
        // no end.
        {"a lone lead byte before the closing quote", [](auto&) { return Reply::text(jsonp("\"x\xC0\"")); }, ""},
        {"500 carrying a list", [](auto&) { return Reply::status(500, "Internal Server Error", {}, ANSWER); },
         "a1\r\na2\r\n"},
        {"redirect loop", [](const RecordedRequest& r) { return Reply::redirect(r.target); }, ""},
        {"no HTTP at all", [](auto&) { return Reply::raw("NOT HTTP\r\n\r\n" + ANSWER); }, ""},
        {"chunked, cut before the end marker",
         [](auto&) { return test_support::chunked("100\r\n" + ANSWER.substr(0, BEFORE_END)); }, ""},
        {"chunked, size not hex after the whole list",
         [](auto&) {
             char size[16];
             std::snprintf(size, sizeof size, "%zx", ANSWER.size());
             return test_support::chunked(size + "\r\n"s + ANSWER + "\r\nzz\r\nmore\r\n0\r\n\r\n");
         },
         "a1\r\na2\r\n"},
        {"100 KB head", [](auto&) { return test_support::big_head(ANSWER, 100 * 1024); }, "a1\r\na2\r\n"},
    };

    FakeHttpServer server;
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        server.set_handler([&](const RecordedRequest& request) {
            return for_first_keyword(request) ? fault.first_answer(request) : Reply::text(jsonp(R"("b1")"));
        });
        FakeBoxes boxes;
        boxes.main = "a\r\nb";
        boxes.long_tail = "kept\r\n";
        const std::size_t before = server.request_count();
        const auto start = Clock::now();
        ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
        EXPECT_LT(Clock::now() - start, 4s);
        EXPECT_EQ(boxes.long_tail, "kept\r\n" + fault.appended + "b1\r\n");
        const auto requests = server.requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_TRUE(requests.back().target.starts_with("/su?wd=%62&")) << "the second keyword was not asked for";
    }
}

TEST_F(ExpansionFaults, RefusedServiceAppendsNothing) {
    FakeBoxes boxes;
    boxes.main = "a\r\nb\r\nc";
    const auto start = Clock::now();
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, test_support::refusing_host_port()));
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(boxes.long_tail, "");
}

// An answer past the suggestion limit is a failed request: nothing of it is appended,
// not even the list it starts with, and the run goes on with the next keyword.
TEST_F(ExpansionFaults, AnswerPastTheLimitAppendsNothing) {
    constexpr std::size_t size = 50 * MiB;
    FakeHttpServer server([&](const RecordedRequest& request) {
        if (!for_first_keyword(request))
            return Reply::text(jsonp(R"("b1")"));
        Reply reply = Reply::raw(test_support::ok_head(size) + ANSWER);
        reply.endless = std::string(64 * 1024, ' ');
        return reply;
    });
    FakeBoxes boxes;
    boxes.main = "a\r\nb";
    const test_support::PeakMemory peak;
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
    EXPECT_EQ(boxes.long_tail, "b1\r\n");
    const std::size_t gained = peak.gained();
    RecordProperty("peak_gain_mib", std::to_string(gained / MiB));
    if (test_support::PeakMemory::measurable()) {
        EXPECT_LE(gained, 16 * MiB) << gained / MiB << " MiB";
    }
}

} // namespace
