// The page step of each engine beside Baidu's: a 100 KB result page fetched from a
// loopback server, its entries found by the engine's own layouts and the page classed.
// Every page has the same filler around ten entries in its engine's layout. Prints each
// engine's step as a ratio of Baidu's (goal: within 2).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engines/engine_list.h"
#include "harvest/entry_rules.h"
#include "harvest/page_class.h"
#include "support/fake_http_server.h"
#include "support/result_pages.h"
#include "web/page_fetch.h"

namespace {

// Builds result number `rank` in the layout picked by the engine's short name; any name other than
// the four below falls through to test_support::result_entry.
std::string entry(const engines::EngineProfile& engine, int rank) {
    const std::string site = "www.site" + std::to_string(rank) + ".com";
    const std::string title = "<em>手机</em>报价大全_第" + std::to_string(rank) + "页";
    const std::string name(engine.short_name);
    if (name == "sogou")
        return "<div class=\"vrwrap\"><h3 class=\"vr-title\"><a href=\"/link?url=x" + std::to_string(rank) + "\">" +
               title + "</a></h3><div class=\"r-sech\" data-url=\"https://" + site +
               "/p\"></div><div class=\"fz-mid\">提供最新手机报价。</div><cite>" + site + "</cite></div>\n";
    if (name == "360")
        return "<li class=\"res-list\"><h3 class=\"res-title \"><a href=\"https://www.so.com/link?m=" +
               std::to_string(rank) + "\" data-mdurl=\"https://" + site + "/p\">" + title +
               "</a></h3><p class=\"res-desc\">提供最新手机报价。</p></li>\n";
    if (name == "shenma")
        return "<div class=\"qk-card\" data-tpl=\"structure_template_normal\"><a class=\"qk-link-wrapper\" "
               "href=\"https://" +
               site + "/p\"><div class=\"qk-title\"><span class=\"qk-title-content\">" + title +
               "</span></div></a><div class=\"qk-text\">提供最新手机报价。</div></div>\n";
    if (name == "bing")
        return "<li class=\"b_algo\"><h2><a href=\"https://" + site + "/p\">" + title +
               "</a></h2><div class=\"b_caption\"><p>提供最新手机报价。</p></div></li>\n";
    return test_support::result_entry(site, title);
}

// About 100 KB in UTF-8, as the engines send their pages.
std::string page_of(const engines::EngineProfile& engine) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>手机</title>\n";
    // Forty style rules fill the head the way real pages carry inline CSS.
    for (int i = 0; i < 40; ++i)
        page += ".c-row" + std::to_string(i) + " > .c-span" + std::to_string(i) +
                "{margin:0 8px;line-height:1.5;color:#333;font-size:14px}\n";
    page += "</head>\n<body>\n";
    // Each of the ten entries follows 25 filler blocks, so entries are spread through the page
    // rather than bunched at the top.
    for (int r = 1; r <= 10; ++r) {
        for (int i = 0; i < 25; ++i)
            page += "<div class=\"c-gap\"><span class=\"c-color-gray\">推荐内容</span><img src=\"//img.example/"
                    "static/img" +
                    std::to_string(i) + ".png\" alt=\"\"><a href=\"/s?word=相关\">相关搜索</a></div>\n";
        page += entry(engine, r);
    }
    // Filler after the last entry until the byte size reaches 100 KB; the final append can
    // overshoot by one line.
    while (page.size() < 100 * 1024)
        page += "<div class=\"rw-item\"><a href=\"/s?word=%E6%89%8B%E6%9C%BA\">手机大全</a>"
                "<a href=\"/s?word=pn\">下一页&#160;&gt;</a><span>首页</span></div>\n";
    return page + "</body></html>\n";
}

// Arg: the engine's place in the list; 0 is Baidu.
void BM_engine_page_step(benchmark::State& state) {
    // The argument indexes all_engines directly, so DenseRange(0, 4) needs at least five engines
    // in the list.
    const engines::EngineProfile& engine = *engines::all_engines()[static_cast<std::size_t>(state.range(0))];
    const std::string page = page_of(engine);
    // The page is declared before the server, so it outlives the handler that refers to it; every
    // request gets the same page.
    test_support::FakeHttpServer server(
        [&](const test_support::RecordedRequest&) { return test_support::Reply::text(page, "text/html"); });
    const harvest::PageSource source = engine.page_source();
    const std::string url = source.page_url(server.url(""), "%E6%89%8B%E6%9C%BA", 0);
    // No user rules, only the source's built-in ones, built once outside the timed loop.
    harvest::EntryRules rules(nullptr, source.built_in);
    std::size_t found = 0;
    // Each iteration times fetch, entry finding and classification together.
    for (auto _ : state) {
        const web::PageFetch fetch = web::fetch_page({.url = url, .headers = source.headers});
        const harvest::FoundEntries entries = rules.find(fetch.text);
        // Only the last iteration's count is kept; it is reported as the entries counter.
        found = entries.entries.size();
        benchmark::DoNotOptimize(harvest::classify_page(fetch, found, *source.marks));
    }
    state.counters["entries"] = static_cast<double>(found);
    state.SetLabel(std::string(engine.short_name));
}

// Five repetitions give the median aggregate that TimeReporter keeps for each engine.
BENCHMARK(BM_engine_page_step)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->Repetitions(5);

class TimeReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    // Keyed by the argument string ("0" to "4"), which main rebuilds with std::to_string.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 when Baidu's run is missing, and a zero time skips every ratio below.
    const double todays = reporter.times["0"];
    // Engines past index 4 were never run, so their time is 0 and they print nothing.
    for (std::size_t i = 1; i < engines::all_engines().size(); ++i) {
        const double time = reporter.times[std::to_string(i)];
        // Time over Baidu's time: 300 µs against 150 µs prints 2.00.
        if (todays > 0 && time > 0)
            std::printf("page step, %s vs Baidu, 100 KB page (median): %.2f (goal: at most 2)\n",
                        std::string(engines::all_engines()[i]->short_name).c_str(), time / todays);
    }
    benchmark::Shutdown();
    return 0;
}
