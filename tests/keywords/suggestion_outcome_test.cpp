// How each suggestion request ended, as the window's run report counts it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_boxes.h"
#include "keywords/expand_keywords.h"
#include "support/fake_http_server.h"
#include "web/timed_fetch.h"

namespace {

using keywords::SuggestionFetch;
using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

// Keywords a to d each meet a different ending: a list, a 503, a reset before the head ends, and a
// request left unanswered.
TEST(SuggestionOutcome, EveryRequestIsToldWithHowItEnded) {
    // The keyword says how its request is answered.
    FakeHttpServer server([](const RecordedRequest& request) {
        if (request.target.starts_with("/su?wd=%62&")) // b
            return Reply::status(503, "Service Unavailable");
        if (request.target.starts_with("/su?wd=%63&")) { // c: reset before any answer
            Reply reply = Reply::raw("HTTP/1.1 200");
            reply.close_after = 0;
            reply.reset = true;
            return reply;
        }
        if (request.target.starts_with("/su?wd=%64&")) // d: never answers
            return Reply::never_answer();
        return Reply::text(keywords_test::jsonp(R"("a1")"), "text/javascript");
    });
    const auto limit = web::default_time_limit();
    // The limit is cut to 300 ms so that d times out quickly. The previous value is put back after
    // the run, so later tests get the usual limit.
    web::set_default_time_limit(std::chrono::milliseconds(300));
    keywords_test::FakeBoxes boxes;
    boxes.main = "a\r\nb\r\nc\r\nd";
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
    web::set_default_time_limit(limit);

    // One fetch is reported per keyword, in keyword order, with the status wherever one arrived.
    // Only a's list reaches the long-tail box.
    ASSERT_EQ(boxes.fetches.size(), 4u);
    EXPECT_EQ(boxes.fetches[0].outcome, SuggestionFetch::Outcome::answered);
    EXPECT_EQ(boxes.fetches[0].status, 200);
    EXPECT_EQ(boxes.fetches[0].keyword, "a");
    EXPECT_EQ(boxes.fetches[0].url, keywords::suggestion_url(server.url(""), "a"));
    EXPECT_EQ(boxes.fetches[1].outcome, SuggestionFetch::Outcome::http_error);
    EXPECT_EQ(boxes.fetches[1].status, 503);
    EXPECT_EQ(boxes.fetches[2].outcome, SuggestionFetch::Outcome::no_answer);
    EXPECT_EQ(boxes.fetches[3].outcome, SuggestionFetch::Outcome::timed_out);
    EXPECT_EQ(boxes.long_tail, "a1\r\n");
    // Expects every background fetch worker to be done within 10 s, before the local server goes
    // out of scope.
    EXPECT_TRUE(web::wait_for_fetch_workers(std::chrono::seconds(10)));
}

} // namespace
