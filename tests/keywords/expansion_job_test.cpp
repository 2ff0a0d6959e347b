// The expansion commands' job against a loopback suggestion service: order, pace, stop,
// a failing service, and an end while a request is under way.

#include "keywords/expansion_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_boxes.h"
#include "support/fake_http_server.h"
#include "support/pump_until.h"
#include "web/timed_fetch.h"

namespace {

using keywords::ExpansionEnd;
using keywords::ExpansionJob;
using keywords::ExpansionPace;
using keywords::SuggestionFetch;
using keywords_test::jsonp;
using test_support::FakeHttpServer;
using test_support::pump_until;
using test_support::RecordedRequest;
using test_support::Reply;
using namespace std::chrono_literals;

// The wd value of a suggestion request.
std::string wd_of(const RecordedRequest& request) {
    // Skips the seven characters of "/su?wd=" and takes everything up to the first '&', or to the
    // end when there is none: "/su?wd=%62&cb=1" gives "%62". The value stays percent-encoded.
    const auto end = request.target.find('&');
    return request.target.substr(7, end == std::string::npos ? std::string::npos : end - 7);
}

// Pace enough for tests that are not about it.
constexpr ExpansionPace quick{1ms, 5};

// Each test builds a job through start() and waits with ended(). The job's callbacks fill answers,
// progress_done and end, which the test reads afterwards.
class ExpansionJobTest : public testing::Test {
protected:
    // The job is reset first, while the server and the recorded vectors still exist, because
    // members are destroyed only after this body runs. The wait then expects every background
    // fetch worker to be done within 10 s.
    ~ExpansionJobTest() override {
        job.reset();
        EXPECT_TRUE(web::wait_for_fetch_workers(10s));
    }

    // Uses one service at the fake server's root, with its url and read fields left at their
    // defaults. The first test checks that these requests equal suggestion_url.
    void start(std::vector<std::string> queries, ExpansionPace pace = quick) {
        start(std::move(queries), {{.service = server.url("")}}, pace);
    }

    void start(std::vector<std::string> queries, std::vector<keywords::SuggestionService> services,
               ExpansionPace pace = quick) {
        keywords::ExpansionCalls calls;
        // Stores each answer with its running done count. Every call must report the same planned
        // total set below, and none may come after the ended call.
        calls.answered = [this](const keywords::SuggestionAnswer& answer, keywords::ExpansionProgress progress) {
            answers.push_back(answer);
            progress_done.push_back(progress.done);
            EXPECT_EQ(progress.planned, planned);
            EXPECT_FALSE(end) << "an answer after the end";
        };
        calls.ended = [this](ExpansionEnd how) { end = how; };
        // This must be read before the queries and services are moved into the job: two queries on
        // two services plan 4 answers.
        planned = static_cast<int>(queries.size() * services.size());
        job = std::make_unique<ExpansionJob>(std::move(queries), std::move(services), std::move(calls), pace);
    }

    // Dispatches events until the ended callback has fired. It returns false if 20 s pass first,
    // and the tests turn that into a failed assertion.
    bool ended() {
        return pump_until([this] { return end.has_value(); }, 20s);
    }

    FakeHttpServer server;
    std::unique_ptr<ExpansionJob> job;
    int planned = 0;
    std::vector<keywords::SuggestionAnswer> answers;
    std::vector<int> progress_done;
    // Stays empty until the job's ended callback fires. The answered callback fails the test if it
    // is already set.
    std::optional<ExpansionEnd> end;
};

TEST_F(ExpansionJobTest, AsksEveryQueryInOrderAndHandsOverEachAnswer) {
    server.set_handler([](const RecordedRequest& request) {
        return Reply::text(jsonp("\"" + wd_of(request) + "-1\",\"" + wd_of(request) + "-2\""), "text/javascript");
    });
    start({"a", "b", "c"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(end, ExpansionEnd::finished);

    // The same request as the main box's expansion makes, one per query, in order.
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::vector<std::string> queries = {"a", "b", "c"};
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const std::string url = keywords::suggestion_url(server.url(""), queries[i]);
        // The target the server received, put back behind the host, must equal suggestion_url for
        // the same query. The same address must also arrive as the Referer.
        EXPECT_EQ("http://" + server.host_port() + requests[i].target, url);
        EXPECT_EQ(requests[i].header("Referer"), url);
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_EQ(answers[i].fetch.keyword, queries[i]);
        EXPECT_EQ(answers[i].fetch.url, url);
        EXPECT_EQ(answers[i].fetch.outcome, SuggestionFetch::Outcome::answered);
    }
    // The items hold the wd value exactly as the handler echoed it, so the list reaches the caller
    // with nothing decoded.
    EXPECT_EQ(answers[1].items, (std::vector<std::string>{"%62-1", "%62-2"}));
    // The done count goes up by one per answer, with no step skipped or repeated.
    EXPECT_EQ(progress_done, (std::vector<int>{1, 2, 3}));
}

// Several engines chosen: each query of each service, query by query, each answer read
// the way its service writes it.
TEST_F(ExpansionJobTest, EveryServiceIsAskedEveryQuery) {
    server.set_handler([](const RecordedRequest& request) {
        return Reply::text(jsonp("\"" + wd_of(request) + "-1\""), "text/javascript");
    });
    // This second service echoes the request target inside its own JSON shape. Each item therefore
    // shows which url function built the request.
    FakeHttpServer other([](const RecordedRequest& request) {
        return Reply::text("{\"r\":[{\"w\":\"" + request.target + "\"}]}", "application/json");
    });
    const keywords::SuggestionService json_service{
        .service = "http://" + other.host_port(),
        .url = [](std::string_view service,
                  std::string_view keyword) { return std::string(service) + "/web?q=" + std::string(keyword); },
        .read =
            [](std::string_view answer) {
                // Skips the five characters of "\"w\":\"" and reads up to the next quote:
                // {"r":[{"w":"/web?q=a"}]} gives "/web?q=a".
                const std::size_t start = answer.find("\"w\":\"") + 5;
                return std::vector<std::string>{std::string(answer.substr(start, answer.find('"', start) - start))};
            }};
    // Answers come query by query, each query asked of both services in the listed order: a on the
    // first service, a on the second, then b on each.
    start({"a", "b"}, {{.service = server.url("")}, json_service});
    ASSERT_TRUE(ended());
    EXPECT_EQ(end, ExpansionEnd::finished);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].items, std::vector<std::string>{"%61-1"});
    EXPECT_EQ(answers[1].items, std::vector<std::string>{"/web?q=a"});
    EXPECT_EQ(answers[2].items, std::vector<std::string>{"%62-1"});
    EXPECT_EQ(answers[3].items, std::vector<std::string>{"/web?q=b"});
    EXPECT_EQ(progress_done, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(server.request_count(), 2u);
    EXPECT_EQ(other.request_count(), 2u);
}

TEST_F(ExpansionJobTest, OneRequestAtATimeAtMostFiveASecond) {
    std::atomic<int> in_flight{0};
    std::atomic<int> most_in_flight{0};
    server.set_handler([&](const RecordedRequest&) {
        // Counting requests inside a handler that sleeps 20 ms lets any overlap show up as a
        // second request in flight.
        const int now = ++in_flight;
        most_in_flight = std::max(most_in_flight.load(), now);
        std::this_thread::sleep_for(20ms);
        --in_flight;
        return Reply::text(jsonp(R"("x")"));
    });
    const auto started = std::chrono::steady_clock::now();
    // The default pace, which this test expects to space request starts 200 ms apart.
    start({"a", "b", "c", "d"}, ExpansionPace{});
    ASSERT_TRUE(ended());
    // The fourth request started at least three intervals of 200 ms after the first.
    const auto last = server.wait_for_request(3);
    ASSERT_TRUE(last);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 600ms);
    EXPECT_EQ(most_in_flight.load(), 1);
    EXPECT_EQ(server.request_count(), 4u);
}

// A slow answer does not save up starts for the requests after it: they still go out
// 200 ms apart, not in a burst.
TEST_F(ExpansionJobTest, ASlowAnswerLetsNoBurstFollow) {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> starts;
    // The start times are guarded by the mutex because the handler runs on the server's side. Only
    // the first reply is held back, for 700 ms.
    server.set_handler([&](const RecordedRequest&) {
        bool first = false;
        {
            std::lock_guard guard(mutex);
            starts.push_back(std::chrono::steady_clock::now());
            first = starts.size() == 1;
        }
        Reply reply = Reply::text(jsonp(R"("x")"));
        if (first)
            reply.delay = 700ms;
        return reply;
    });
    start({"a", "b", "c", "d"}, ExpansionPace{});
    ASSERT_TRUE(ended());
    std::lock_guard guard(mutex);
    ASSERT_EQ(starts.size(), 4u);
    // The check starts at the third request because the gap before the second always includes the
    // 700 ms delay. The later gaps show whether starts were saved up, and 150 ms leaves 50 ms of
    // slack under the interval.
    for (std::size_t i = 2; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 150ms) << "request " << i + 1; // as the server saw them arrive
}

TEST_F(ExpansionJobTest, StopEndsItAfterTheRequestUnderWay) {
    server.set_handler([](const RecordedRequest&) {
        Reply reply = Reply::text(jsonp(R"("x")"));
        reply.delay = 300ms;
        return reply;
    });
    start({"a", "b", "c"});
    // Waiting for the first request to arrive makes stop() land while that request, held 300 ms by
    // the server, is still under way.
    ASSERT_TRUE(server.wait_for_request(0));
    job->stop();
    ASSERT_TRUE(ended());
    EXPECT_EQ(end, ExpansionEnd::stopped);
    // The request under way was answered and handed over; no other followed.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].items, std::vector<std::string>{"x"});
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(ExpansionJobTest, StopDuringThePauseBetweenRequestsEndsItAtOnce) {
    server.set_handler([](const RecordedRequest&) { return Reply::text(jsonp(R"("x")")); });
    // An hour-long pause keeps the job waiting between requests after the first answer. The job
    // can then end within ended()'s 20 s only if stop cuts the pause short.
    start({"a", "b"}, ExpansionPace{std::chrono::hours(1), 5});
    ASSERT_TRUE(pump_until([this] { return answers.size() == 1; }, 20s));
    job->stop();
    ASSERT_TRUE(ended());
    EXPECT_EQ(end, ExpansionEnd::stopped);
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(ExpansionJobTest, GivesUpAfterFiveFailedRequestsInARow) {
    // Queries named "ok" are answered, the others fail in the ways a service fails.
    server.set_handler([](const RecordedRequest& request) {
        const std::string wd = wd_of(request);
        if (wd == "%6F%6B")
            return Reply::text(jsonp(R"("x")"));
        if (wd == "%72")
            return Reply::raw("HTTP/1.1 200"); // broken off before the head ends
        return Reply::status(503, "Service Unavailable");
    });
    // Traced: f, f, r, f fail four times in a row and ok resets the count. Then f, r, f, f, f make
    // five failures, and the job gives up after the tenth request, so the last two ok queries are
    // never asked.
    start({"f", "f", "r", "f", "ok", "f", "r", "f", "f", "f", "ok", "ok"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(end, ExpansionEnd::gave_up);
    // The answer between resets the count: four failures, one answer, then five failures.
    EXPECT_EQ(server.request_count(), 10u);
    // Failed requests are handed over as answers too, each carrying the outcome of its failure.
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_EQ(answers[0].fetch.outcome, SuggestionFetch::Outcome::http_error);
    EXPECT_EQ(answers[2].fetch.outcome, SuggestionFetch::Outcome::no_answer);
    EXPECT_EQ(answers[4].fetch.outcome, SuggestionFetch::Outcome::answered);
    EXPECT_EQ(answers[9].fetch.outcome, SuggestionFetch::Outcome::http_error);
}

TEST_F(ExpansionJobTest, DestroyingItAbortsTheRequestUnderWayAndCallsNothingMore) {
    server.set_handler([](const RecordedRequest&) { return Reply::never_answer(); });
    start({"a", "b"});
    ASSERT_TRUE(server.wait_for_request(0));
    // The request would wait for its 60 s limit unless the end aborts it.
    const auto destroying = std::chrono::steady_clock::now();
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, 10s);
    // Dispatching events for 50 ms gives any callback queued by the aborted request a chance to
    // run. Only then does the test check that none came and that no end was reported.
    pump_until([] { return false; }, 50ms);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(end);
    EXPECT_EQ(server.request_count(), 1u);
}

} // namespace
