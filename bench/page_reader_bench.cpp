// The reader that needs no layout beside the built-in Sogou layout, on the same 100 KB
// Sogou page (goal: within 5 times its time), and on a 1 MB page against the 100 KB one
// (goal: within 12 times).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engines/engine_list.h"
#include "harvest/entry_rules.h"
#include "page_reader/read_results.h"
#include "text/code_page.h"

namespace {

// Builds a Sogou-style page of at least `size` bytes: a fixed head and navigation, then one
// numbered vrwrap entry per rank until the length reaches `size`, then the closing tags. It can
// overshoot by up to one entry plus the closing tags.
std::string sogou_page(std::size_t size) {
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body><div class=\"nav\"><a href=\"/web?x=1\">网页</a>"
                       "<a href=\"/pic\">图片</a></div><div id=\"main\">\n";
    for (int rank = 1; page.size() < size; ++rank) {
        const std::string site = "www.site" + std::to_string(rank) + ".com";
        page += "<div class=\"vrwrap\"><h3 class=\"vr-title\"><a href=\"/link?url=x" + std::to_string(rank) +
                "\"><em>手机</em>报价大全_第" + std::to_string(rank) + "页</a></h3><div class=\"r-sech\" data-url=\"https://" +
                site + "/p\"></div><div class=\"fz-mid\">提供最新手机报价、参数、图片和评测，帮您选购合适的手机。" +
                "</div><cite>" + site + "</cite></div>\n";
    }
    return page + "</div></body></html>";
}

// A function-local static shared by the reporter, which fills it during the runs, and main, which
// reads it afterwards. It maps each benchmark name to its adjusted real time.
std::map<std::string, double>& means() {
    static std::map<std::string, double> values;
    return values;
}

void BM_SogouLayout100K(benchmark::State& state) {
    // The layout path gets the page after utf8_to_ansi, while both reader benchmarks take the
    // UTF-8 text as built. Each page is built before the timed loop.
    const std::string page = text::utf8_to_ansi(sogou_page(100 * 1024));
    // The rules are built from the Sogou engine's read_entries once, outside the loop, so only
    // find is timed.
    harvest::EntryRules rules(nullptr, engines::sogou_engine().read_entries);
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.find(page));
}

void BM_Reader100K(benchmark::State& state) {
    const std::string page = sogou_page(100 * 1024);
    // Both reader sizes pass the same address, so only the page length differs between them.
    for (auto _ : state)
        benchmark::DoNotOptimize(page_reader::read_results_text(page, "https://www.sogou.com/web?query=x"));
}

void BM_Reader1M(benchmark::State& state) {
    const std::string page = sogou_page(1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(page_reader::read_results_text(page, "https://www.sogou.com/web?query=x"));
}

BENCHMARK(BM_SogouLayout100K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reader100K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reader1M)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time a run, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A later report under the same name overwrites the earlier value.
        for (const Run& run : runs)
            means()[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& m = means();
    // The line prints only when all three benchmarks ran, so a filter that skips any one of them
    // prints no ratios.
    if (m.contains("BM_SogouLayout100K") && m.contains("BM_Reader100K") && m.contains("BM_Reader1M"))
        std::printf("reader / Sogou layout on 100 KB: %.2f (goal <= 5); reader 1 MB / 100 KB: %.2f (goal <= 12)\n",
                    m.at("BM_Reader100K") / m.at("BM_SogouLayout100K"), m.at("BM_Reader1M") / m.at("BM_Reader100K"));
    benchmark::Shutdown();
    return 0;
}
