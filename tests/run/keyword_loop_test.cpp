// A whole run without any window or event loop: the keyword loop, its slots, the pages
// value read before every keyword, the progress after it, and how a stopped run ends.

#include "run/keyword_loop.h"

#include <QSemaphore>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engines/engine_list.h"
#include "harvest/page_class.h"
#include "harvest/session_pace.h"
#include "support/fake_http_server.h"
#include "support/process_id.h"
#include "support/result_pages.h"

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

// The controller's side of a run, recorded.
class FakeHost : public run::RunHost {
public:
    // Calls the test's hook first, so a test can look at shared state at the moment a keyword
    // reads its pages. It then pops the front text while more than one is left, so the last text
    // serves every later keyword.
    std::string pages_text() override {
        if (on_pages_read)
            on_pages_read();
        if (pages.size() > 1) {
            std::string next = pages.front();
            pages.pop_front();
            return next;
        }
        return pages.front();
    }
    // Records the rows so far as the progress maximum after each keyword.
    void keyword_done() override { maxima.push_back(static_cast<int>(rows.size())); }
    void add_row(const results::ResultRow& row) override { rows.push_back(row); }
    void show_report(const harvest::RunReport& report) override {
        // Only the first report is kept in first; last is overwritten by every report.
        if (!first)
            first = report;
        last = report;
    }

    // Defaults to one page for every keyword.
    std::deque<std::string> pages{"1"}; // one text per keyword; the last one stays
    std::function<void()> on_pages_read;
    std::vector<int> maxima;
    std::vector<results::ResultRow> rows;
    std::optional<harvest::RunReport> first;
    harvest::RunReport last;
};

// The default engine at a loopback server, with its result lock and pace (null: each
// run's own).
run::EngineLane baidu_lane(const FakeHttpServer& server, std::mutex& lock, harvest::SessionPace* pace = nullptr) {
    // A null pace leaves the run to use a pace of its own.
    return run::engine_lane(engines::baidu_engine(), server.url(""), lock, pace);
}

class KeywordLoop : public testing::Test {
protected:
    // The folder is named by the process id, so test processes that run at once do not share it.
    // Each request is answered with one site named after its encoded word and offset, e.g. %61 at
    // offset 10 gives %6110.example.
    KeywordLoop() {
        dir_ = std::filesystem::temp_directory_path() / ("keyword_loop_" + std::to_string(test_support::process_id()));
        std::filesystem::create_directories(dir_);
        server_.set_handler([](const RecordedRequest& request) {
            const std::string word = test_support::word_of(request);
            return Reply::text(
                test_support::result_page({word + std::to_string(test_support::offset_of(request)) + ".example"}),
                "text/html; charset=utf-8");
        });
    }
    ~KeywordLoop() override { std::filesystem::remove_all(dir_); }

    // Runs the keywords synchronously on this thread with the fixture's host, lock and run state;
    // an empty work semaphore means no slot is taken.
    void run(const std::string& keywords, std::shared_ptr<QSemaphore> work = {}, std::stop_token stop = {}) {
        const run::KeywordRun keyword_run{
            .long_tail = keywords,
            .work = std::move(work),
            .run_state = run_state,
            .context = {dir_.string(), {harvest::Millis(0), harvest::Millis(0)}},
            .engines = {baidu_lane(server_, lock)}};
        run::run_keywords(keyword_run, host, stop);
    }

    std::vector<std::pair<std::string, int>> requests() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& request : server_.requests())
            out.emplace_back(test_support::word_of(request), test_support::offset_of(request));
        return out;
    }

    harvest::SharedRunState run_state;
    std::mutex lock;
    FakeHost host;
    FakeHttpServer server_;
    std::filesystem::path dir_;
};

TEST_F(KeywordLoop, EveryKeywordInOrderWithThePagesValueOfItsTurn) {
    // Trace: a reads "2" and lists 2 rows, the blank line reads "0" and lists none, b reads "1"
    // and lists 1, and c keeps "1" and lists 1, giving running totals 2, 2, 3, 4.
    host.pages = {"2", "0", "1"};
    run("a\r\n\r\nb\r\nc\r\n");
    // The blank line is an empty keyword, asked with "0" pages: nothing requested. The
    // final line end adds no keyword; c keeps the last pages value.
    const std::vector<std::pair<std::string, int>> expected{{"%61", 0}, {"%61", 10}, {"%62", 0}, {"%63", 0}};
    EXPECT_EQ(requests(), expected);
    ASSERT_EQ(host.rows.size(), 4u);
    // Row 1 comes from a's second page (offset 10), so its site is %6110.example, it is on page 2,
    // and it is first on that page.
    EXPECT_EQ(host.rows[1].site_url, "http://%6110.example/");
    EXPECT_EQ(host.rows[1].keyword, "a");
    EXPECT_EQ(host.rows[1].page, 2);
    EXPECT_EQ(host.rows[1].rank, 1);
    EXPECT_EQ(host.rows[1].rule, results::RULE_ENTRY_PATTERN);
    // After every keyword the bar's maximum is brought up to the rows so far.
    EXPECT_EQ(host.maxima, (std::vector<int>{2, 2, 3, 4}));
    EXPECT_EQ(host.last.keywords_done, 4);
    EXPECT_TRUE(host.last.finished);
}

// While each keyword is harvested it holds one slot, so 3 slots show 2 free and 1 slot shows 0
// free; after the run every slot is back.
TEST_F(KeywordLoop, EveryKeywordHoldsASlotAndGivesItBackAfterTheLock) {
    for (const int slot_count : {3, 1}) {
        SCOPED_TRACE(slot_count);
        const auto work = std::make_shared<QSemaphore>(slot_count);
        std::vector<int> free_while_harvesting;
        host.on_pages_read = [&] { free_while_harvesting.push_back(work->available()); };
        run("a\r\nb", work);
        EXPECT_EQ(free_while_harvesting, (std::vector<int>{slot_count - 1, slot_count - 1}));
        EXPECT_EQ(work->available(), slot_count);
        // try_lock succeeds only if the run released the result lock.
        EXPECT_TRUE(lock.try_lock()) << "the result lock was left";
        lock.unlock();
    }
}

// Stop is requested as the first keyword reads its pages, before anything is sent, so no request
// follows.
TEST_F(KeywordLoop, RunEndedForGoodRequestsNothingMore) {
    std::stop_source stop;
    host.on_pages_read = [&] { stop.request_stop(); };
    run("a\r\nb\r\nc", {}, stop.get_token());
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(lock.try_lock()) << "the result lock was left";
    lock.unlock();
}

// Pages served in order from a script: 'b' blocked, anything else unrecognised.
TEST_F(KeywordLoop, StoppedRunEndsItsRequestsAfterABlockedPageOnly) {
    struct Case {
        const char* script;
        std::size_t requests;
        int keywords_done;
    };
    // Three keywords of two pages each, the run stopped from the start.
    for (const Case& c : {Case{"uuuuub", 6, 3}, Case{"uub", 3, 1}, Case{"b", 1, 0}}) {
        SCOPED_TRACE(c.script);
        const std::string script = c.script;
        auto served = std::make_shared<std::atomic<std::size_t>>(0);
        FakeHttpServer server([script, served](const RecordedRequest&) {
            const std::size_t index = (*served)++;
            if (index < script.size() && script[index] == 'b')
                return Reply::status(429, "Too Many Requests");
            return Reply::text("<html></html>");
        });
        // The run state is stopped before the run starts, so only the blocked page ends the
        // requests.
        run_state.set(harvest::RunState::stopped);
        FakeHost stopped_host;
        stopped_host.pages = {"2"};
        const run::KeywordRun keyword_run{
            .long_tail = "a\r\nb\r\nc",
            .run_state = run_state,
            .context = {dir_.string(), {harvest::Millis(0), harvest::Millis(0)}},
            .engines = {baidu_lane(server, lock)}};
        run::run_keywords(keyword_run, stopped_host, {});
        EXPECT_EQ(server.request_count(), c.requests);
        EXPECT_EQ(stopped_host.last.keywords_total, 3);
        EXPECT_EQ(stopped_host.last.keywords_done, c.keywords_done);
        EXPECT_TRUE(stopped_host.last.finished);
    }
}

// Pages served in order: 'b' blocked, anything else unrecognised.
FakeHttpServer::Handler scripted(const std::string& script) {
    // The counter is shared between copies of the handler and is atomic because the server calls
    // it from its own threads.
    auto served = std::make_shared<std::atomic<std::size_t>>(0);
    return [script, served](const RecordedRequest&) {
        const std::size_t index = (*served)++;
        if (index < script.size() && script[index] == 'b')
            return Reply::status(429, "Too Many Requests");
        return Reply::text("<html></html>");
    };
}

// With script "ub" and 3 pages: page 1 is unrecognised, page 2 is blocked (429), and page 3 lies
// past the script, so it is unrecognised; that makes 3 requests.
TEST_F(KeywordLoop, TheSessionsPaceHoldsFromTheNextRunsStartARunsOwnDoesNot) {
    const harvest::RunSettings settings{.row_pause = harvest::Millis(0),
                                        .end_wait = harvest::Millis(0),
                                        .first_back_off = harvest::Millis(50),
                                        .longest_back_off = harvest::Millis(50)};
    harvest::SessionPace session(settings);
    FakeHttpServer server(scripted("ub"));
    host.pages = {"3"};
    run::KeywordRun first{
        .long_tail = "a", .run_state = run_state, .context = {dir_.string(), settings}, .engines = {baidu_lane(server, lock, &session)}};
    run::run_keywords(first, host, {});
    EXPECT_EQ(server.request_count(), 3u);
    // The run starts with no interval; the pace learnt at the block shows only in later reports.
    EXPECT_EQ(host.first->interval_seconds, 0);
    ASSERT_GT(session.interval().count(), 0);
    EXPECT_DOUBLE_EQ(host.last.interval_seconds, session.interval().count() / 1000);

    // With the session's pace, the next run's first report already carries the learnt interval;
    // with a pace of its own (null), it starts from 0.
    for (const bool own_pace : {false, true}) {
        SCOPED_TRACE(own_pace ? "a pace of its own" : "the session's");
        FakeHost next;
        // A copy of the first run, with only its engine's pace swapped.
        run::KeywordRun again = first;
        again.engines.front().pace = own_pace ? nullptr : &session;
        run::run_keywords(again, next, {});
        ASSERT_TRUE(next.first);
        EXPECT_EQ(next.first->interval_seconds, own_pace ? 0 : session.interval().count() / 1000);
    }
}

TEST_F(KeywordLoop, StoppedRunThatWouldWaitForItsPaceRequestsNoMore) {
    // A pace of five minutes (the first back-off), learnt from one page 150 s before a
    // blocked one.
    const harvest::RunSettings settings{.row_pause = harvest::Millis(0), .end_wait = harvest::Millis(0)};
    harvest::SessionPace session(settings);
    const auto now = std::chrono::steady_clock::now();
    session.page_fetched(harvest::PageClass::unrecognised, now - std::chrono::seconds(150));
    session.page_fetched(harvest::PageClass::blocked, now);
    // 300000 ms is the five minutes the comment above describes.
    ASSERT_EQ(session.interval().count(), 300000);

    FakeHttpServer server(scripted(""));
    // The run is stopped before it starts, so it must not sit out the five-minute pace before a
    // later request.
    run_state.set(harvest::RunState::stopped);
    host.pages = {"2"};
    const run::KeywordRun stopped{.long_tail = "a\r\nb\r\nc",
                                  .run_state = run_state,
                                  .context = {dir_.string(), settings},
                                  .engines = {baidu_lane(server, lock, &session)}};
    const auto start = std::chrono::steady_clock::now();
    run::run_keywords(stopped, host, {});
    // Finishing well under 30 s shows that the five-minute pace was not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The first request had nothing to wait for; the keywords left are not requested.
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(host.last.keywords_done, 0);
    EXPECT_TRUE(host.last.finished);
}

} // namespace
