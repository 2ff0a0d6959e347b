// Pages with entries per simulated hour against a search engine whose limit the tool does
// not know: a token bucket with a burst of 10 pages, then R pages a minute. A request that
// finds the bucket empty gets the verification page, and so does every request for the
// 5 minutes of penalty after it. Every page that passes carries 2 entries new to the run,
// so the row pauses alone allow 30 pages a minute.
//
// Every time is divided by TIME_SCALE (back-off, row pause, end-of-run wait, the engine's
// rate and penalty), so two simulated hours take two minutes. Each R runs twice: with the
// pace the tool learns after a blocked page, and with the back-off alone. A third case
// asks three such engines side by side, with limits of 10, 20 and 5 pages a minute, each
// with its own pace.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engines/engine_list.h"
#include "harvest/page_source.h"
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
    explicit TokenBucketEngine(double pages_a_minute, std::string tag = "p")
        : per_real_ms_(pages_a_minute * TIME_SCALE / 60000), tag_(std::move(tag)), last_(Clock::now()),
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
        const std::string n = tag_ + std::to_string(page);
        return test_support::Reply::text(test_support::result_page({n + "a.example", n + "b.example"}),
                                         "text/html; charset=utf-8");
    }

    const double per_real_ms_;
    const std::string tag_; // sites of its own, so no engine's entry is another's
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

harvest::RunSettings scaled_settings(bool learn_pace) {
    harvest::RunSettings settings;
    settings.row_pause /= TIME_SCALE;
    settings.end_wait /= TIME_SCALE;
    settings.first_back_off /= TIME_SCALE;
    settings.longest_back_off /= TIME_SCALE;
    settings.learn_pace = learn_pace;
    return settings;
}

std::string keyword_list() {
    std::string long_tail;
    for (int k = 0; k < 100000; ++k)
        long_tail += "k" + std::to_string(k) + "\r\n";
    return long_tail;
}

// One run of the program's keyword loop for two simulated hours; R is the benchmark's argument.
void pacing_run(benchmark::State& state, bool learn_pace) {
    const double pages_a_minute = static_cast<double>(state.range(0));
    const harvest::RunSettings settings = scaled_settings(learn_pace);
    const std::string long_tail = keyword_list();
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
        const run::KeywordRun run{
            .long_tail = long_tail,
            .run_state = run_state,
            .context = {dir.string(), settings},
            .engines = {run::engine_lane(engines::baidu_engine(), "http://" + engine.host_port(), result_lock, &pace)}};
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

// Three engines side by side in one run for two simulated hours.
void BM_three_engines(benchmark::State& state) {
    const std::vector<double> limits = {10, 20, 5};
    const harvest::RunSettings settings = scaled_settings(true);
    const std::string long_tail = keyword_list();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pacing_bench_engines_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    harvest::RunReport report;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TokenBucketEngine>> fakes;
        std::vector<std::unique_ptr<std::mutex>> locks;
        std::vector<std::unique_ptr<harvest::SessionPace>> paces;
        harvest::SharedRunState run_state;
        Host host;
        run::KeywordRun run{.long_tail = long_tail, .run_state = run_state, .context = {dir.string(), settings}};
        for (std::size_t i = 0; i < limits.size(); ++i) {
            fakes.push_back(std::make_unique<TokenBucketEngine>(limits[i], "e" + std::to_string(i) + "p"));
            locks.push_back(std::make_unique<std::mutex>());
            paces.push_back(std::make_unique<harvest::SessionPace>(settings));
            run::EngineLane lane = run::engine_lane(engines::baidu_engine(), "http://" + fakes.back()->host_port(),
                                                    *locks.back(), paces.back().get());
            lane.name = lane.short_name = "e" + std::to_string(i);
            lane.default_engine = false;
            run.engines.push_back(std::move(lane));
        }
        std::jthread harvest([&](std::stop_token stop) { run::run_keywords(run, host, stop); });
        std::this_thread::sleep_for(scaled(SIMULATED_HOURS * 3600 * 1000));
        harvest.request_stop();
        harvest.join();
        report = host.last();
    }
    std::filesystem::remove_all(dir);

    double limit_sum = 0;
    for (const double limit : limits)
        limit_sum += limit;
    const double per_hour = report.entries / SIMULATED_HOURS;
    state.counters["of_sum_x_60"] = per_hour / (limit_sum * 60);
    state.counters["blocked"] = report.blocked;
    state.counters["entries_per_hour"] = per_hour;
    for (std::size_t i = 0; i < report.engines.size(); ++i)
        state.counters["e" + std::to_string(i) + "_per_hour"] = report.engines[i].entries / SIMULATED_HOURS;
}

void BM_paced(benchmark::State& state) {
    pacing_run(state, true);
}
void BM_back_off_alone(benchmark::State& state) {
    pacing_run(state, false);
}

BENCHMARK(BM_paced)->Arg(10)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_back_off_alone)->Arg(10)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_three_engines)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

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
    const auto engines = reporter.counters.find("BM_three_engines/");
    const auto one = reporter.counters.find("BM_paced/10");
    if (engines != reporter.counters.end())
        std::printf("Three engines (10, 20 and 5 pages a minute) side by side: %.0f pages with entries per simulated "
                    "hour = %.3f of (10 + 20 + 5) x 60 (goal: at least %.1f); %.0f, %.0f and %.0f per engine; one "
                    "engine alone at 10: %.0f\n",
                    engines->second["entries_per_hour"], engines->second["of_sum_x_60"], GOAL,
                    engines->second["e0_per_hour"], engines->second["e1_per_hour"], engines->second["e2_per_hour"],
                    one != reporter.counters.end() ? one->second["entries_per_hour"] : 0.0);
    benchmark::Shutdown();
    return 0;
}
