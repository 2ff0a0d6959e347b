// When a run makes its page requests: the back-off after a blocked page, and from the
// first blocked page on, the interval the session's pace keeps between request starts.

#include "harvest/run_pace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harvest/run_tally.h"
#include "harvest/session_pace.h"
#include "page_run_fixture.h"
#include "support/fake_http_server.h"

using harvest::PageClass;
using harvest_test::RecordingView;
using harvest_test::Script;
using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using Clock = std::chrono::steady_clock;

namespace {

class Pace : public harvest_test::PageRun {};

// A loopback engine that serves a script and notes when each request arrived.
class ScriptedEngine {
public:
    explicit ScriptedEngine(const std::string& pages)
        : script_(std::make_shared<Script>(pages)), server_([this](const RecordedRequest& request) {
              {
                  std::lock_guard guard(mutex_);
                  arrivals_.push_back(Clock::now());
              }
              return (*script_)(request);
          }) {}

    std::string host_port() const { return server_.host_port(); }
    std::size_t request_count() const { return server_.request_count(); }
    // Milliseconds between the arrivals of request i - 1 and i, for every i from 1.
    std::vector<double> spacing_ms() const {
        std::lock_guard guard(mutex_);
        std::vector<double> out;
        for (std::size_t i = 1; i < arrivals_.size(); ++i)
            out.push_back(std::chrono::duration<double, std::milli>(arrivals_[i] - arrivals_[i - 1]).count());
        return out;
    }

private:
    std::shared_ptr<Script> script_;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> arrivals_;
    FakeHttpServer server_; // last: its threads go before what they use
};

TEST_F(Pace, BackOffDoublesUpToTheLongestAndAPageWithEntriesResetsIt) {
    ScriptedEngine engine("bbbbubebe");
    RecordingView view;
    harvest::RunTally tally(&view);
    harvest::RunPace pace(settings, nullptr, &tally);
    // After each page: the wait the next blocked page would bring.
    const std::vector<double> expected = {80, 100, 100, 100, 100, 100, 40, 80, 40};
    std::vector<double> seen;
    for (int page = 0; page < 9; ++page) {
        run_pages(&tally, &pace, "k", 1, engine.host_port());
        seen.push_back(pace.next_back_off().count());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tally.report().blocked, 6);

    // The waits showed as a countdown, and no wait is left over.
    EXPECT_EQ(engine.request_count(), 9u);
    bool counted_down = false;
    for (const auto& report : view.reports())
        counted_down = counted_down || report.wait_seconds == 1;
    EXPECT_TRUE(counted_down);
    EXPECT_EQ(view.reports().back().wait_seconds, 0);
}

TEST_F(Pace, StopOrTheRunsEndEndsTheBackOffAtOnceAndTheRequestsOfTheKeyword) {
    settings.first_back_off = harvest::Millis(600000);
    settings.longest_back_off = harvest::Millis(600000);
    for (const bool program_ends : {false, true}) {
        SCOPED_TRACE(program_ends ? "the run ends for good" : "Stop");
        run_state.set(harvest::RunState::running);
        ScriptedEngine engine("bee");
        RecordingView view;
        harvest::RunTally tally(&view);
        harvest::RunPace pace(settings, nullptr, &tally);
        std::stop_source stop;
        std::thread stopper([&] {
            // Stop only once the wait after the blocked page is under way.
            const auto give_up = Clock::now() + std::chrono::seconds(30);
            while (Clock::now() < give_up) {
                const auto reports = view.reports();
                if (!reports.empty() && reports.back().wait_seconds > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (program_ends)
                stop.request_stop();
            else
                run_state.set(harvest::RunState::stopped);
        });
        const auto start = Clock::now();
        run_pages(&tally, &pace, "k", 3, engine.host_port(), stop.get_token());
        stopper.join();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(engine.request_count(), 1u);
        EXPECT_TRUE(pace.requests_ended());
        EXPECT_EQ(tally.report().wait_seconds, 0);
    }
}

TEST_F(Pace, KeepsAnIntervalOnlyAfterTheFirstBlockedPage) {
    // Each page with entries lists a row and pauses: that spacing is what got blocked.
    settings.row_pause = harvest::Millis(40);
    settings.first_back_off = harvest::Millis(300);
    settings.longest_back_off = harvest::Millis(300);
    ScriptedEngine engine("eeeeeb" + std::string(6, 'e'));
    RecordingView view;
    harvest::SessionPace session(settings);
    harvest::RunTally tally(&view);
    harvest::RunPace pace(settings, &session, &tally);
    run_pages(&tally, &pace, "k", 12, engine.host_port());
    ASSERT_EQ(engine.request_count(), 12u);
    EXPECT_EQ(results.rows().size(), 11u);

    // Nothing of a pace before the blocked page; the session's interval after it.
    for (const harvest::RunReport& report : view.reports()) {
        if (report.blocked == 0) {
            EXPECT_EQ(report.interval_seconds, 0) << "page " << report.pages;
        }
    }
    EXPECT_GT(session.interval().count(), 0);
    EXPECT_LE(session.interval().count(), settings.first_back_off.count());
    EXPECT_DOUBLE_EQ(view.reports().back().interval_seconds, session.interval().count() / 1000);

    // Five pages passed before the block: the interval is twice their mean spacing (less
    // a little for each page with entries since), and the requests after the back-off keep
    // it. The pace spaces the starts of the requests; their arrivals at the server also
    // carry each one's own delay on the way, so the spacings are taken on the mean, where
    // a late arrival and the early-looking one after it even out.
    const std::vector<double> spacing = engine.spacing_ms();
    const auto mean = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += spacing[i];
        return sum / static_cast<double>(to - from);
    };
    const double before = mean(0, 5);
    EXPECT_GE(mean(6, spacing.size()), std::min(1.5 * before, settings.first_back_off.count()));
}

TEST_F(Pace, StopOrTheRunsEndEndsAPacingWaitAndTheRequests) {
    settings.first_back_off = harvest::Millis(600000);
    enum class End { stopped_before, stop_during, program_ends_during };
    for (const End end : {End::stopped_before, End::stop_during, End::program_ends_during}) {
        SCOPED_TRACE(static_cast<int>(end));
        // A pace of ten minutes, learnt from one page 300 s before a blocked one; a request
        // of another run has just started.
        harvest::SessionPace session(settings);
        const Clock::time_point now = Clock::now();
        session.page_fetched(PageClass::unrecognised, now - std::chrono::seconds(300));
        session.page_fetched(PageClass::blocked, now);
        ASSERT_EQ(session.interval().count(), 600000);
        session.claim_start(now);

        run_state.set(end == End::stopped_before ? harvest::RunState::stopped : harvest::RunState::running);
        FakeHttpServer server;
        harvest::RunTally tally;
        harvest::RunPace pace(settings, &session, &tally);
        std::stop_source stop;
        // Whether the wait has begun or not when this comes, the run must not request.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (end == End::program_ends_during)
                stop.request_stop();
            else
                run_state.set(harvest::RunState::stopped);
        });
        const auto start = Clock::now();
        run_pages(&tally, &pace, "k", 3, server.host_port(), stop.get_token());
        stopper.join();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(server.request_count(), 0u);
        EXPECT_TRUE(pace.requests_ended());
        EXPECT_EQ(tally.report().pages, 0);
    }
}

// What the session's pace learns from pages met at given times.
TEST(SessionPace, IntervalLearntFromTheSpacingThatWasBlocked) {
    // 'e' entries, 'u' unrecognised, 'n' no results, 'f' failed, 'b' blocked (each a page
    // whose request started at `at` seconds), 'B' a back-off ended, 'S' a run started,
    // 'E' a run ended.
    struct Event {
        char what;
        double at = 0;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        double interval_ms;
    };
    // Pages passed at times `from`, `from` + `step`, ... (`count` of them).
    const auto passed = [](char what, int count, double from, double step) {
        std::vector<Event> events;
        for (int i = 0; i < count; ++i)
            events.push_back({what, from + i * step});
        return events;
    };
    const auto join = [](std::vector<std::vector<Event>> parts) {
        std::vector<Event> events;
        for (const auto& part : parts)
            events.insert(events.end(), part.begin(), part.end());
        return events;
    };
    const Case cases[] = {
        {"NoBlockedPageNoInterval", join({{{'S'}}, passed('e', 50, 0, 1), passed('f', 3, 60, 1)}), 0},
        {"BlockedFirstTakesAHundredthOfTheBackOff", {{'S'}, {'b', 5}}, 3000},
        // Five pages 2 s apart, the sixth blocked: twice the spacing.
        {"FewPagesDoubleTheSpacing", join({{{'S'}}, passed('u', 5, 0, 2), {{'b', 10}}}), 4000},
        {"FortyPagesWidenByAHalf", join({{{'S'}}, passed('n', 40, 0, 1), {{'b', 40}}}), 1500},
        {"ManyPagesWidenByATenth", join({{{'S'}}, passed('u', 400, 0, 1), {{'b', 400}}}), 1100},
        // 1 + 20/2000 is below the floor: still a tenth.
        {"ThousandsOfPagesStillWidenByATenth", join({{{'S'}}, passed('u', 2000, 0, 1), {{'b', 2000}}}), 1100},
        {"NeverAboveTheFirstBackOff", {{'S'}, {'u', 0}, {'b', 1000}}, 300000},
        {"FailedPagesAreNotCounted", {{'S'}, {'u', 0}, {'f', 1}, {'f', 2}, {'u', 3}, {'b', 4}}, 4000},
        // Nor does a failed page start the measuring: one page passed, 1 s before the block.
        {"AFailedFirstPageStartsNoMeasuring", {{'S'}, {'f', 0}, {'u', 2}, {'b', 3}}, 2000},
        {"BlockWithoutAPagePassedKeepsThePace", {{'S'}, {'u', 0}, {'b', 2}, {'b', 3}, {'B', 10}, {'b', 10}}, 4000},
        {"ALaterBlockNeverNarrowsIt", {{'S'}, {'u', 0}, {'b', 2}, {'u', 10}, {'u', 10.1}, {'b', 10.2}}, 4000},
        // Only pages with entries shorten it: pages without results or unrecognised do not.
        {"OtherPagesLeaveItAsItIs",
         join({{{'S'}, {'u', 0}, {'b', 2}}, passed('n', 100, 3, 5), passed('u', 10, 600, 5)}), 4000},
        {"EachPageWithEntriesShortensIt",
         join({{{'S'}, {'u', 0}, {'b', 2}}, passed('e', 100, 3, 5), passed('u', 10, 600, 5)}),
         4000 * std::pow(0.9998, 100)},
        // Measured afresh after the back-off: one page 1 s before the block, not three over 201 s.
        {"MeasuredFromTheBackOffsEnd", {{'S'}, {'u', 0}, {'u', 100}, {'B', 150}, {'u', 200}, {'b', 201}}, 2000},
        {"MeasuredFromARunThatStartsAlone", {{'S'}, {'u', 0}, {'u', 10}, {'E'}, {'S'}, {'u', 11}, {'b', 12}}, 2000},
        // Beside another run the spacing of both counts: three pages over 12 s.
        {"NotFromARunThatStartsBesideAnother", {{'S'}, {'u', 0}, {'u', 10}, {'S'}, {'u', 11}, {'b', 12}}, 8000},
    };
    for (const Case& c : cases) {
        harvest::SessionPace session;
        const Clock::time_point zero = Clock::now();
        for (const Event& event : c.events) {
            const Clock::time_point at =
                zero + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(event.at));
            switch (event.what) {
            case 'S':
                session.run_started();
                break;
            case 'E':
                session.run_ended();
                break;
            case 'B':
                session.back_off_ended();
                break;
            default: {
                const PageClass page_class = event.what == 'e'   ? PageClass::entries
                                             : event.what == 'n' ? PageClass::no_results
                                             : event.what == 'f' ? PageClass::failed
                                             : event.what == 'b' ? PageClass::blocked
                                                                 : PageClass::unrecognised;
                session.page_fetched(page_class, at);
            }
            }
        }
        EXPECT_NEAR(session.interval().count(), c.interval_ms, 1e-6 * c.interval_ms + 1e-9) << c.name;
    }

    // Learning turned off: the back-off alone.
    harvest::SessionPace back_off_alone({.learn_pace = false});
    const Clock::time_point zero = Clock::now();
    back_off_alone.page_fetched(PageClass::unrecognised, zero);
    back_off_alone.page_fetched(PageClass::blocked, zero + std::chrono::seconds(2));
    back_off_alone.page_fetched(PageClass::blocked, zero + std::chrono::seconds(3));
    EXPECT_EQ(back_off_alone.interval().count(), 0);
}

TEST(SessionPace, RequestsOfEveryRunStartAnIntervalApart) {
    harvest::SessionPace session;
    const Clock::time_point t = Clock::now();
    const auto s = [](double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    // No interval: every request starts when it asks.
    EXPECT_EQ(session.claim_start(t), t);
    EXPECT_EQ(session.claim_start(t), t);

    // 4 s learnt. Two runs asking at once take turns; a request asked late starts at once.
    session.page_fetched(PageClass::unrecognised, t - s(2));
    session.page_fetched(PageClass::blocked, t);
    ASSERT_DOUBLE_EQ(session.interval().count(), 4000);
    EXPECT_EQ(session.claim_start(t + s(1)), t + s(4));
    EXPECT_EQ(session.claim_start(t + s(1)), t + s(8));
    EXPECT_EQ(session.claim_start(t + s(9)), t + s(12));
    EXPECT_EQ(session.claim_start(t + s(30)), t + s(30));
}

// A run's back-off ends and the session measures afresh from there: pages another run
// passed during the back-off are no spacing of this run's.
TEST(RunPaceBesideAnother, TheEndOfABackOffStartsTheMeasuringAfresh) {
    harvest::RunSettings settings;
    settings.first_back_off = harvest::Millis(1000);
    settings.longest_back_off = harvest::Millis(1000);
    harvest::SessionPace session(settings);
    harvest::SharedRunState run_state;
    harvest::RunPace blocked(settings, &session);
    harvest::RunPace other(settings, &session);
    const auto page = [&](harvest::RunPace& pace, PageClass page_class) {
        ASSERT_TRUE(pace.before_request(run_state, {}));
        pace.page_fetched(page_class);
    };
    page(blocked, PageClass::unrecognised);
    page(blocked, PageClass::blocked); // a spacing of almost nothing: an interval of almost nothing
    for (int i = 0; i < 20; ++i)
        page(other, PageClass::unrecognised);
    page(blocked, PageClass::unrecognised); // after its 1 s back-off
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    page(blocked, PageClass::blocked);
    // Measured afresh: one page 300 ms before the block, doubled. Had the other run's
    // pages counted, 21 pages over about 1.3 s would give about 120 ms.
    EXPECT_GT(session.interval().count(), 450);
    EXPECT_LE(session.interval().count(), 1000);
}

} // namespace
