// The cost of classifying a result page beside the page step it is part of: fetching a
// 100 KB page from a loopback server and finding its entries, and the entry-finding part
// alone. Classification searches the body for the verification marks, and on a page
// without entries for the no-results marks too: that is its worst case. Prints the ratios
// of the CPU times (goal: below 0.1 of the page step).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "harvest/page_class.h"
#include "harvest/result_page.h"
#include "support/fake_http_server.h"
#include "text/code_page.h"
#include "text/regex_object.h"
#include "web/page_fetch.h"

namespace {

// A mobile result page of about 100 KB in GBK: styles, navigation, ten entries among
// ordinary markup, related searches.
std::string result_page() {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>手机 - 百度</title>\n";
    for (int i = 0; i < 40; ++i)
        page += ".c-row" + std::to_string(i) + " > .c-span" + std::to_string(i) +
                "{margin:0 8px;line-height:1.5;color:#333;font-size:14px}\n";
    page += "</head>\n<body>\n";
    for (int r = 1; r <= 10; ++r) {
        for (int i = 0; i < 25; ++i)
            page += "<div class=\"c-gap\"><span class=\"c-color-gray\">推荐内容</span><img src=\"//m.baidu.com/"
                    "static/img" +
                    std::to_string(i) + ".png\" alt=\"\"><a href=\"/s?word=相关\">相关搜索</a></div>\n";
        page += "<div class=\"result c-result\"><div class=\"c-container\"><a class=\"c-blocka\" href=\"/tc?order=" +
                std::to_string(r) + "\">" + std::to_string(r) + "&#160;<em>手机</em>报价大全_第" + std::to_string(r) +
                "页</a><div class=\"abs\">提供最新手机报价、参数、图片和评测。" +
                "<br /><span class=\"site\">www.site" + std::to_string(r) + ".com</span></div></div></div>\n";
    }
    while (page.size() < 100 * 1024)
        page += "<div class=\"rw-item\"><a href=\"/s?word=%E6%89%8B%E6%9C%BA\">手机大全</a>"
                "<a href=\"/s?word=pn\">下一页&#160;&gt;</a><span>百度首页</span></div>\n";
    return text::utf8_to_ansi(page + "</body></html>\n");
}

web::PageFetch fetched_page() {
    web::PageFetch fetch;
    fetch.status = 200;
    fetch.final_url = harvest::result_page_url("http://m.baidu.com", "%E6%89%8B%E6%9C%BA", 0);
    fetch.text = result_page();
    return fetch;
}

// One page step as the harvester takes it: the request, then the entries of the page.
void BM_page_step(benchmark::State& state) {
    const std::string utf8_page = text::ansi_to_utf8(fetched_page().text);
    test_support::FakeHttpServer server(
        [&](const test_support::RecordedRequest&) { return test_support::Reply::text(utf8_page, "text/html"); });
    const std::string url = harvest::result_page_url(server.url(""), "%61", 0);
    text::RegexObject regex;
    for (auto _ : state) {
        const web::PageFetch fetch = web::fetch_page({.url = url});
        benchmark::DoNotOptimize(harvest::page_entries(regex, fetch.text));
    }
}

void BM_page_entries(benchmark::State& state) {
    const web::PageFetch fetch = fetched_page();
    text::RegexObject regex;
    for (auto _ : state)
        benchmark::DoNotOptimize(harvest::page_entries(regex, fetch.text));
}

// Arg 0: the worst case, no entries found, every mark searched; arg 1: entries found.
void BM_classify_page(benchmark::State& state) {
    const web::PageFetch fetch = fetched_page();
    const std::size_t entries = state.range(0) == 0 ? 0 : 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(harvest::classify_page(fetch, entries, harvest::baidu_page_marks()));
}

BENCHMARK(BM_page_step)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_page_entries)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_classify_page)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Keeps each benchmark's median time so that main can print their ratio.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double worst = reporter.times["BM_classify_page/0"];
    const double usual = reporter.times["BM_classify_page/1"];
    for (const char* step : {"BM_page_step", "BM_page_entries"}) {
        const double time = reporter.times[step];
        if (time > 0)
            std::printf("classification / %s, 100 KB page (CPU medians): no entries %.4f, with entries %.4f "
                        "(goal: below 0.1 of the page step)\n",
                        step + 3, worst / time, usual / time);
    }
    benchmark::Shutdown();
    return 0;
}
