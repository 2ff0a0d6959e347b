// Harvesting speed against a bare libcurl loop. Both fetch the same result pages from a
// loopback server one after another with a new connection per page; every entry on the
// pages is excluded, so no row waits. Prints harvested pages per second as a fraction
// of the bare loop's.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_support.h"
#include "harvest/entry_rules.h"
#include "engines/engine_list.h"
#include "harvest/harvest_keyword.h"
#include "harvest/result_page.h"
#include "support/fake_http_server.h"
#include "text/code_page.h"
#include "text/regex_object.h"
#include "web/page_fetch.h"

namespace {

constexpr int KEYWORDS = 20;
constexpr int PAGES = 10;

// A mobile result page of about 60 KB in UTF-8 with ten entries.
std::string result_page(int offset) {
    std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>";
    for (int i = 0; i < 300; ++i)
        body += ".c-result-" + std::to_string(i) + "{margin:0 0 8px;padding:10px 12px;background:#fff}\n";
    body += "</style></head><body><div id=\"results\">\n";
    for (int i = 0; i < harvest::RESULTS_PER_PAGE; ++i) {
        body += "<div class=\"c-result\"><a href=\"/link?id=" + std::to_string(offset + i) + "\">" +
                std::to_string(i + 1) + ".&#160;\xE7\xBB\x93\xE6\x9E\x9C<em>\xE6\xA0\x87\xE9\xA2\x98</em> " +
                "example result title number " + std::to_string(offset + i) + "</a><div class=\"abs\">";
        for (int k = 0; k < 40; ++k)
            body += "\xE6\x91\x98\xE8\xA6\x81 abstract text ";
        body += "<br /><span class=\"site\">site" + std::to_string(offset + i) + ".example.com</span></div></div>\n";
    }
    return body + "</div></body></html>";
}

struct Fixture {
    Fixture()
        : server([this](const test_support::RecordedRequest& request) {
              const auto at = request.target.find("&pn=");
              const int offset = at == std::string::npos ? 0 : std::stoi(request.target.substr(at + 4));
              const auto it = pages.find(offset);
              return test_support::Reply::text(it == pages.end() ? std::string() : it->second,
                                               "text/html; charset=utf-8");
          }) {
        for (int p = 0; p < PAGES; ++p)
            pages[p * harvest::RESULTS_PER_PAGE] = result_page(p * harvest::RESULTS_PER_PAGE);
        dir = std::filesystem::temp_directory_path() / ("harvest_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Every site starts with "http://", so every entry is excluded.
        std::ofstream(dir / std::filesystem::path(u8"排除网址.txt"), std::ios::binary) << "nothing.example\r\nhttp://";
        for (int k = 0; k < KEYWORDS; ++k)
            keywords.push_back(text::utf8_to_ansi("\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D " + std::to_string(k)));
    }
    ~Fixture() { std::filesystem::remove_all(dir); }

    std::map<int, std::string> pages; // filled before the first request
    test_support::FakeHttpServer server;
    std::filesystem::path dir;
    std::vector<std::string> keywords;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

class CountingResults : public harvest::ResultList {
public:
    void add_row(const results::ResultRow&) override { ++rows; }
    std::atomic<int> rows{0};
};

void BM_harvest_keywords(benchmark::State& state) {
    Fixture& f = fixture();
    harvest::SharedRunState run_state;
    std::mutex lock;
    CountingResults results;
    const harvest::PageSource baidu = engines::baidu_engine().page_source();
    harvest::HarvestRun run{.run_state = run_state,
                            .result_lock = lock,
                            .results = results,
                            .context = {f.dir.string()},
                            .source = baidu,
                            .service = f.server.url("")};
    for (auto _ : state) {
        for (const auto& keyword : f.keywords)
            harvest::harvest_keyword(keyword, PAGES, run);
    }
    if (results.rows != 0)
        state.SkipWithError("an entry was not excluded");
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * KEYWORDS * PAGES, benchmark::Counter::kIsRate);
}

// The page-to-entries step alone, on one page as fetch_page hands it over.
void BM_page_entries(benchmark::State& state) {
    const std::string page = text::utf8_to_ansi(result_page(0));
    text::RegexObject regex;
    for (auto _ : state)
        benchmark::DoNotOptimize(harvest::page_entries(regex, page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// A result page of 100 KB in GBK in either layout, alike in everything else: the same
// styles, ten results with the same titles and abstracts, related searches to fill.
// Today's layout puts every other title in a title class rather than an h3.
std::string layout_page(bool todays) {
    std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>";
    for (int i = 0; i < 300; ++i)
        body += ".c-result-" + std::to_string(i) + "{margin:0 0 8px;padding:10px 12px;background:#fff}\n";
    body += "</style></head><body><div id=\"results\">\n";
    for (int i = 0; i < harvest::RESULTS_PER_PAGE; ++i) {
        const std::string n = std::to_string(i);
        const std::string title = "\xE7\xBB\x93\xE6\x9E\x9C<em>\xE6\xA0\x87\xE9\xA2\x98</em> example result title " + n;
        std::string abstract;
        for (int k = 0; k < 40; ++k)
            abstract += "\xE6\x91\x98\xE8\xA6\x81 abstract text ";
        if (todays) {
            body += "<div class=\"c-result result\" tpl=\"www_index\" order=\"" + n +
                    "\" data-log=\"{&quot;order&quot;:" + n + ",&quot;mu&quot;:&quot;https:\\/\\/site" + n +
                    ".example.com\\/page?id=" + n +
                    "&quot;}\">\n<div class=\"c-result-content\"><article>"
                    "<header>" +
                    // Half the titles in an h3, half in an element whose class names a title.
                    (i % 2 == 0 ? "<h3 class=\"c-title\">" + title + "</h3>"
                                : "<p class=\"cu-title\"><span class=\"c-title-text\">" + title + "</span></p>") +
                    "</header><p class=\"c-abstract\">" + abstract + "</p><span class=\"c-showurl\">site" + n +
                    ".example.com</span></article></div></div>\n";
        } else {
            body += "<div class=\"c-result\"><a href=\"/link?id=" + n + "\">" + std::to_string(i + 1) + ".&#160;" +
                    title + "</a><div class=\"abs\">" + abstract + "<br /><span class=\"site\">site" + n +
                    ".example.com</span></div></div>\n";
        }
    }
    while (body.size() < 100 * 1024)
        body +=
            "<div class=\"c-gap\"><a href=\"/s?word=%E7%9B%B8\">\xE7\x9B\xB8\xE5\x85\xB3\xE6\x90\x9C\xE7\xB4\xA2</a>"
            "<span class=\"c-color-gray\">related</span></div>\n";
    return text::utf8_to_ansi(body + "</div></body></html>");
}

// The whole page step as harvest_keyword runs it: the rules in order, no user rules.
void page_step(benchmark::State& state, bool todays) {
    const std::string page = layout_page(todays);
    harvest::EntryRules rules(nullptr, harvest::baidu_entries);
    if (rules.find(page).entries.size() != harvest::RESULTS_PER_PAGE)
        state.SkipWithError("the page's entries were not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.find(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_page_step_old_layout(benchmark::State& state) {
    page_step(state, false);
}

void BM_page_step_todays_layout(benchmark::State& state) {
    page_step(state, true);
}

// One page fetch through the tool's request routine, without the harvesting around it.
void BM_fetch_page(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string url = harvest::result_page_url(f.server.url(""), "%61", 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(web::fetch_page({.url = url}).text);
}

void BM_bare_libcurl(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::string> urls;
    for (int p = 0; p < PAGES; ++p)
        urls.push_back(harvest::result_page_url(f.server.url(""), "%61", p));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int k = 0; k < KEYWORDS; ++k) {
            for (const auto& url : urls) {
                const std::string body = bench_support::bare_libcurl_get(url);
                bytes += body.size();
            }
        }
    }
    if (bytes == 0)
        state.SkipWithError("no page arrived");
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * KEYWORDS * PAGES, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_page_entries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_page_step_old_layout)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_page_step_todays_layout)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_fetch_page)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Repeated and interleaved (see main) so that load from other processes falls on both alike.
BENCHMARK(BM_bare_libcurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7);
BENCHMARK(BM_harvest_keywords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7);

// Keeps each benchmark's median rate so that main can print their ratio.
class RateReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("pages_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                rates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    // Interleaving is on unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RateReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto harvest = reporter.rates.find("BM_harvest_keywords");
    const auto bare = reporter.rates.find("BM_bare_libcurl");
    if (harvest != reporter.rates.end() && bare != reporter.rates.end() && bare->second > 0)
        std::printf("harvest / bare libcurl pages per second (medians): %.3f (goal: at least 0.8)\n",
                    harvest->second / bare->second);
    const auto old_layout = reporter.rates.find("BM_page_step_old_layout");
    const auto todays_layout = reporter.rates.find("BM_page_step_todays_layout");
    if (old_layout != reporter.rates.end() && todays_layout != reporter.rates.end() && todays_layout->second > 0)
        std::printf("page step on 100 KB, today's layout / old layout time (medians): %.3f (goal: at most 2)\n",
                    old_layout->second / todays_layout->second);
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
