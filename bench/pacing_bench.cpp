// Pages with entries per simulated hour against a search engine whose limit the tool does
// not know: a token bucket with a burst of 10 pages, then R pages a minute. A request that
// finds the bucket empty gets the verification page, and so does every request for the
// 5 minutes of penalty after it. Every page that passes carries 2 entries new to the run,
// so the row pauses alone allow 30 pages a minute.
//
// Every time is divided by TIME_SCALE (back-off, row pause, end-of-run wait, the engine's
// rate and penalty), so two simulated hours take two minutes. Each R runs twice: with the
// pace the tool learns after a blocked page, and with the back-off alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "harvest/run_settings.h"
#include "harvest/run_state.h"
#include "harvest/session_pace.h"
#include "platform/http_transport.h"
#include "run/keyword_loop.h"
#include "support/fake_http_server.h"
#include "support/result_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double TIME_SCALE = 60;
constexpr double SIMULATED_HOURS = 2;
constexpr double BURST = 10;
constexpr double PENALTY_MS = 5 * 60 * 1000;
constexpr double GOAL = 0.8; // of R x 60 pages with entries an hour

Clock::duration scaled(double simulated_ms) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(simulated_ms / TIME_SCALE));
}

// The engine: a token bucket that starts full and fills on while it penalises.
class TokenBucketEngine {
public:
    explicit TokenBucketEngine(double pages_a_minute)
        : per_real_ms_(pages_a_minute * TIME_SCALE / 60000), last_(Clock::now()),
          server_([this](const test_support::RecordedRequest&) { return answer(); }) {}

    std::string host_port() const { return server_.host_port(); }

private:
    test_support::Reply answer() {
        bool passes = false;
        long long page = 0;
        {
            std::lock_guard guard(mutex_);
            const Clock::time_point now = Clock::now();
            tokens_ = std::min(BURST,
                               tokens_ + per_real_ms_ * std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
            if (now >= penalty_end_) {
                if (tokens_ >= 1) {
                    tokens_ -= 1;
                    passes = true;
                    page = served_++;
                } else {
                    penalty_end_ = now + scaled(PENALTY_MS);
                }
            }
        }
        if (!passes)
            return test_support::Reply::text("<html><head><title>\xE7\x99\xBE\xE5\xBA\xA6\xE5\xAE\x89\xE5\x85\xA8"
                                             "\xE9\xAA\x8C\xE8\xAF\x81</title></head></html>",
                                             "text/html; charset=utf-8");
        const std::string n = std::to_string(page);
        return test_support::Reply::text(test_support::result_page({"p" + n + "a.example", "p" + n + "b.example"}),
                                         "text/html; charset=utf-8");
    }

    const double per_real_ms_;
    std::mutex mutex_;
    double tokens_ = BURST;
    Clock::time_point last_;
    Clock::time_point penalty_end_{};
    long long served_ = 0;
    test_support::FakeHttpServer server_; // last: its threads go before what they use
};

// The run's window: rows counted, 10 pages for every keyword, the latest report kept.
class Host : public run::RunHost {
public:
    void add_row(const results::ResultRow&) override {}
    std::string pages_text() override { return "10"; }
    void keyword_done() override {}
    void show_report(const harvest::RunReport& report) override {
        std::lock_guard guard(mutex_);
        last_ = report;
    }
    harvest::RunReport last() const {
        std::lock_guard guard(mutex_);
        return last_;
    }

private:
    mutable std::mutex mutex_;
    harvest::RunReport last_;
};

// One run of the program's keyword loop for two simulated hours; R is the benchmark's argument.
void pacing_run(benchmark::State& state, bool learn_pace) {
    const double pages_a_minute = static_cast<double>(state.range(0));
    harvest::RunSettings settings;
    settings.row_pause /= TIME_SCALE;
    settings.end_wait /= TIME_SCALE;
    settings.first_back_off /= TIME_SCALE;
    settings.longest_back_off /= TIME_SCALE;
    settings.learn_pace = learn_pace;

    std::string long_tail;
    for (int k = 0; k < 100000; ++k)
        long_tail += "k" + std::to_string(k) + "\r\n";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pacing_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    harvest::RunReport report;
    double interval_ms = 0;
    for (auto _ : state) {
        TokenBucketEngine engine(pages_a_minute);
        harvest::SharedRunState run_state;
        std::mutex result_lock;
        harvest::SessionPace pace(settings);
        Host host;
        run::KeywordRun run{long_tail, {}, run_state, result_lock, engine.host_port(), dir.string(), settings};
        run.pace = &pace;
        std::jthread harvest([&](std::stop_token stop) { run::run_keywords(run, host, stop); });
        // The run ends for good after two simulated hours: its waits and requests end at once.
        std::this_thread::sleep_for(scaled(SIMULATED_HOURS * 3600 * 1000));
        harvest.request_stop();
        harvest.join();
        report = host.last();
        interval_ms = pace.interval().count();
    }
    std::filesystem::remove_all(dir);

    const double per_hour = report.entries / SIMULATED_HOURS;
    state.counters["of_R_x_60"] = per_hour / (pages_a_minute * 60);
    state.counters["blocked"] = report.blocked;
    state.counters["entries_per_hour"] = per_hour;
    state.counters["rows"] = report.rows;
    state.counters["interval_s"] = interval_ms * TIME_SCALE / 1000; // simulated seconds
}

void BM_paced(benchmark::State& state) {
    pacing_run(state, true);
}
void BM_back_off_alone(benchmark::State& state) {
    pacing_run(state, false);
}

BENCHMARK(BM_paced)->Arg(10)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_back_off_alone)->Arg(10)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Keeps the counters of every run by its name ("BM_paced/10").
class CounterReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            for (const auto& [name, counter] : run.counters)
                counters[run.run_name.function_name + "/" + run.run_name.args][name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> counters;
};

} // namespace

int main(int argc, char** argv) {
    platform::init_http();
    benchmark::Initialize(&argc, argv);
    CounterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n"); // past the table's last colour code
    for (const char* rate : {"10", "20"}) {
        const auto paced = reporter.counters.find(std::string("BM_paced/") + rate);
        const auto alone = reporter.counters.find(std::string("BM_back_off_alone/") + rate);
        if (paced == reporter.counters.end() || alone == reporter.counters.end())
            continue;
        std::printf("R = %s pages a minute: pages with entries per simulated hour / (R x 60) = %.3f with the pace "
                    "(%.0f blocked, interval %.1f s), %.3f with the back-off alone (%.0f blocked) (goal: at least "
                    "%.1f)\n",
                    rate, paced->second["of_R_x_60"], paced->second["blocked"], paced->second["interval_s"],
                    alone->second["of_R_x_60"], alone->second["blocked"], GOAL);
    }
    benchmark::Shutdown();
    return 0;
}
