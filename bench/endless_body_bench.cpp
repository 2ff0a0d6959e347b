// A search host and a suggestion host that stream an endless body (a broken proxy or
// captive portal does this), each for a minute of harvesting or keyword expansion. Every
// answer ends at its size limit and the run goes on with the next page or keyword; the
// process's peak resident memory stays within 64 MB of its figure before the run.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "expansion_support.h"
#include "engines/engine_list.h"
#include "harvest/harvest_keyword.h"
#include "keywords/expand_keywords.h"
#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "web/timed_fetch.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::MiB;

// Each benchmark's single iteration keeps starting new work until this much wall time has passed;
// main also prints it beside the result.
constexpr std::chrono::seconds DURATION{60};
// Pages asked per keyword in the harvest run, so `asked` grows by 10 for each keyword started.
constexpr int PAGES = 10;
constexpr int KEYWORDS = 20;
// Only printed by main as the goal; no run fails for exceeding it.
constexpr double GOAL_MIB = 64;

class NoRows : public harvest::ResultList {
public:
    // Any row counted here fails the harvest benchmark after its run, since an endless page must
    // yield none.
    void add_row(const results::ResultRow&) override { ++rows; }
    std::atomic<int> rows{0};
};

class Boxes : public keywords::KeywordBoxes {
public:
    // Twenty lines joined by CR LF with none after the last; for three keywords this would be
    // "k0\r\nk1\r\nk2".
    std::string main_keywords() const override {
        std::string lines;
        for (int k = 0; k < KEYWORDS; ++k)
            lines += (k > 0 ? "\r\n" : "") + std::string("k") + std::to_string(k);
        return lines;
    }
    // Collects whatever expansion produces; the suggestion benchmark treats any text here as an
    // error.
    void append_long_tail(const std::string& text) override { long_tail += text; }
    std::string long_tail;
};

// `answers` is the host's request count and `asked` what the loops asked for; the kIsRate counter
// is divided by the run's elapsed time.
void report(benchmark::State& state, std::size_t answers, std::size_t asked, std::size_t gained) {
    state.counters["answers"] = static_cast<double>(answers);
    state.counters["answers_per_second"] =
        benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kIsRate);
    state.counters["peak_gain_MiB"] = static_cast<double>(gained) / MiB;
    // Every page or keyword the run asked for reached the host: none ended the run.
    if (answers != asked)
        state.SkipWithError("the run did not go on after an endless answer");
}

void BM_endless_result_pages(benchmark::State& state) {
    test_support::FakeHttpServer host([](const auto&) { return test_support::endless_body(); });
    // Every request is answered with the same endless body.
    host.count_requests_only();
    harvest::SharedRunState run_state;
    std::mutex lock;
    NoRows results;
    const harvest::PageSource baidu = engines::baidu_engine().page_source();
    harvest::HarvestRun run{.run_state = run_state,
                            .result_lock = lock,
                            .results = results,
                            .context = {std::filesystem::temp_directory_path().string()},
                            .source = baidu,
                            .service = host.url("")};
    std::size_t asked = 0, gained = 0;
    for (auto _ : state) {
        // The peak is taken relative to this point, so memory already held before the run is not
        // counted.
        const test_support::PeakMemory peak;
        const auto end = Clock::now() + DURATION;
        // The clock is checked only between keywords, so the last keyword's harvest can run past
        // the minute.
        for (int keyword = 0; Clock::now() < end; ++keyword) {
            harvest::harvest_keyword("k" + std::to_string(keyword), PAGES, run);
            // Counted whatever the outcome; e.g. 37 keywords started means report expects 370
            // requests at the host.
            asked += PAGES;
        }
        gained = peak.gained();
    }
    if (results.rows != 0)
        state.SkipWithError("an endless page gave a row");
    report(state, host.request_count(), asked, gained);
}

void BM_endless_suggestion_answers(benchmark::State& state) {
    test_support::FakeHttpServer host([](const auto&) { return test_support::endless_body(); });
    host.count_requests_only();
    std::size_t asked = 0, gained = 0;
    for (auto _ : state) {
        const test_support::PeakMemory peak;
        const auto end = Clock::now() + DURATION;
        while (Clock::now() < end) {
            // A fresh Boxes each pass, so the check below sees only this pass's suggestions.
            Boxes boxes;
            bench_support::expand_to_the_end(boxes, host.host_port());
            asked += KEYWORDS;
            if (!boxes.long_tail.empty())
                state.SkipWithError("an endless answer gave a suggestion");
        }
        // Waits up to ten seconds for fetch workers to end before the peak is read.
        web::wait_for_fetch_workers(std::chrono::seconds(10));
        gained = peak.gained();
    }
    report(state, host.request_count(), asked, gained);
}

// One iteration each in real time, reported in seconds, since an iteration is itself a minute-long
// run.
BENCHMARK(BM_endless_result_pages)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_endless_suggestion_answers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

class PeakReporter : public benchmark::ConsoleReporter {
public:
    // Runs marked with an error are left out, so main prints a goal line only for runs that
    // passed.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("peak_gain_MiB");
            if (it != run.counters.end() && !run.error_occurred)
                peak[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> peak;
};

} // namespace

int main(int argc, char** argv) {
    // Expansion runs on the UI thread, which the application object makes.
    QCoreApplication application(argc, argv);
    // Set up before any benchmark makes a request.
    platform::init_http();
    benchmark::Initialize(&argc, argv);
    PeakReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, mib] : reporter.peak)
        std::printf("%s: peak RSS gain %.1f MiB over a %lld s endless stream (goal: at most %.0f)\n", name.c_str(), mib,
                    static_cast<long long>(DURATION.count()), GOAL_MIB);
    benchmark::Shutdown();
    return 0;
}
