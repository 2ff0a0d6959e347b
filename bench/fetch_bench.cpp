// Page fetches through fetch_page beside a bare libcurl loop fetching the same
// page, both on a new connection per page, from the loopback server. The ratio of the
// two rates shows what our request building, header handling and conversion cost.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "web/page_fetch.h"

namespace {

test_support::FakeHttpServer& server() {
    static test_support::FakeHttpServer instance([](const test_support::RecordedRequest&) {
        static const std::string page = [] {
            std::string html = "<html><body>";
            while (html.size() < 20000)
                html += reinterpret_cast<const char*>(u8"<div class=\"c-result\">结果 result entry 网址</div>\n");
            return html + "</body></html>";
        }();
        return test_support::Reply::text(page, "text/html; charset=utf-8");
    });
    return instance;
}

void BM_FetchPage(benchmark::State& state) {
    const std::string url = server().url("/s?word=%E4%B8%AD&pn=0");
    for (auto _ : state) {
        std::string page = web::fetch_page({.url = url}).text;
        benchmark::DoNotOptimize(page);
        if (page.empty())
            state.SkipWithError("empty page");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareCurl(benchmark::State& state) {
    platform::init_http();
    const std::string url = server().url("/s?word=%E4%B8%AD&pn=0");
    for (auto _ : state) {
        std::string body = bench_support::bare_libcurl_get(url);
        benchmark::DoNotOptimize(body);
        if (body.empty())
            state.SkipWithError("empty page");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCurl)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the median rate of each benchmark for the ratio printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.aggregate_name == "median")
                rates[run.run_name.function_name] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
    // Both loops share a busy machine: repeat them interleaved and compare medians.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char min_time[] = "--benchmark_min_time=0.3";
    args.insert(args.begin() + 1, {repetitions, interleave, min_time});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["BM_FetchPage"];
    const double bare = reporter.rates["BM_BareCurl"];
    if (ours > 0 && bare > 0)
        std::printf("fetch_page %.0f pages/s, bare libcurl %.0f pages/s, ratio %.2f (goal >= 0.80)\n", ours, bare,
                    ours / bare);
    benchmark::Shutdown();
    return 0;
}
