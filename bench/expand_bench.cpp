// Keyword expansion of 200 main keywords against the loopback suggestion service, beside
// a bare libcurl loop making the same 200 requests one after another, each on a new
// connection. Expansion runs on the UI thread as in the window: every request on a worker
// thread of its own, waited for while events are dispatched. Goal: expansion takes at
// most 1.3 times the bare loop.
//
// Both are repeated and interleaved so that load from other processes falls on both
// alike; the ratio of the median wall times is printed, and beside it the ratio of the
// process CPU times (client and the in-process server together), which other processes
// disturb less on a busy machine.

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "expansion_support.h"
#include "keywords/expand_keywords.h"
#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace {

constexpr int KEYWORDS = 200;
constexpr int SUGGESTIONS = 10;

// A JSONP answer with ten suggestions, like the service's.
std::string suggestion_answer() {
    std::string list;
    for (int i = 0; i < SUGGESTIONS; ++i) {
        if (i > 0)
            list += ",";
        list += "\"\xE9\x95\xBF\xE5\xB0\xBE\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D suggestion " + std::to_string(i) + "\"";
    }
    return "jQuery110202664442080056231_1410524308400({q:\"x\",p:false,\"s\":[" + list + "]});";
}

test_support::FakeHttpServer& server() {
    static test_support::FakeHttpServer instance([](const test_support::RecordedRequest&) {
        static const std::string answer = text::utf8_to_ansi(suggestion_answer());
        return test_support::Reply::text(answer, "text/javascript; charset=gbk");
    });
    return instance;
}

// The main keyword box: 200 lines with CR LF between them.
const std::string& main_keywords() {
    static const std::string text = [] {
        std::string lines;
        for (int k = 0; k < KEYWORDS; ++k) {
            if (k > 0)
                lines += "\r\n";
            lines += text::utf8_to_ansi("\xE4\xB8\xBB\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D " + std::to_string(k));
        }
        return lines;
    }();
    return text;
}

class Boxes : public keywords::KeywordBoxes {
public:
    std::string main_keywords() const override { return ::main_keywords(); }
    void append_long_tail(const std::string& text) override { long_tail += text; }
    std::string long_tail;
};

double process_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Process CPU per iteration, beside Google Benchmark's own (the main thread's) figure.
class ProcessCpu {
public:
    ProcessCpu() : start_(process_cpu_seconds()) {}
    void report(benchmark::State& state) const {
        state.counters["process_cpu_ms"] =
            1000 * (process_cpu_seconds() - start_) / static_cast<double>(state.iterations());
    }

private:
    double start_;
};

void BM_expand_keywords(benchmark::State& state) {
    const std::string host = server().host_port();
    const ProcessCpu cpu;
    std::size_t lines = 0;
    for (auto _ : state) {
        Boxes boxes;
        bench_support::expand_to_the_end(boxes, host);
        lines += static_cast<std::size_t>(std::count(boxes.long_tail.begin(), boxes.long_tail.end(), '\n'));
    }
    cpu.report(state);
    if (lines != static_cast<std::size_t>(state.iterations()) * KEYWORDS * SUGGESTIONS)
        state.SkipWithError("a suggestion was lost");
}

void BM_bare_libcurl(benchmark::State& state) {
    std::vector<std::string> urls;
    for (const std::string& keyword : text::split(main_keywords(), "\r\n"))
        urls.push_back(keywords::suggestion_url(server().url(""), keyword));
    const ProcessCpu cpu;
    std::size_t answered = 0;
    for (auto _ : state) {
        for (const std::string& url : urls) {
            const std::string body = bench_support::bare_libcurl_get(url);
            answered += body.empty() ? 0 : 1;
        }
    }
    cpu.report(state);
    if (answered != static_cast<std::size_t>(state.iterations()) * urls.size())
        state.SkipWithError("a request went unanswered");
}

BENCHMARK(BM_bare_libcurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7);
BENCHMARK(BM_expand_keywords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    // Expansion runs on the UI thread, which the application object makes.
    QCoreApplication application(argc, argv);
    platform::init_http();
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench_support::MedianReporter reporter("process_cpu_ms");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.wall["BM_expand_keywords"];
    const double bare = reporter.wall["BM_bare_libcurl"];
    if (ours > 0 && bare > 0)
        std::printf("expand_keywords / bare libcurl time (medians): %.2f (goal: at most 1.3); process CPU: %.2f\n",
                    ours / bare, reporter.counter["BM_expand_keywords"] / reporter.counter["BM_bare_libcurl"]);
    benchmark::Shutdown();
    return 0;
}
