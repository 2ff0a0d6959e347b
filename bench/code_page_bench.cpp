// utf8_to_ansi and ansi_to_utf8 on 1 MB of mixed Chinese and ASCII, beside ICU's own
// two-step conversion (bytes -> UTF-16 -> bytes, converters opened and buffers sized
// once). The goal is at least 0.8 of ICU's speed; the ratio is printed at the end.

#include "text/code_page.h"

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A result page is mostly ASCII markup around Chinese titles.
const std::string& mixed_utf8() {
    static const std::string text = [] {
        const std::u8string unit = u8"<div class=\"c-result\"><a href=\"http://www.example.com/path?q=1\">"
                                   u8"长尾关键词的搜索结果标题，网址与摘要</a><p>百度一下 abc 123</p></div>\n";
        std::string out;
        while (out.size() < 1024 * 1024)
            out.append(reinterpret_cast<const char*>(unit.data()), unit.size());
        return out;
    }();
    return text;
}

const std::string& mixed_gbk() {
    static const std::string text = text::utf8_to_ansi(mixed_utf8());
    return text;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::unique_ptr<UConverter, ConverterCloser> open(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        throw std::runtime_error(name);
    return converter;
}

// ICU alone: the floor any wrapper of it is measured against.
void icu_two_step(benchmark::State& state, const std::string& input, const char* from_name, const char* to_name) {
    auto from = open(from_name);
    auto to = open(to_name);
    std::vector<UChar> wide(input.size() + 1);
    std::string output(UCNV_GET_MAX_BYTES_FOR_STRING(input.size(), ucnv_getMaxCharSize(to.get())), '\0');
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t wide_length = ucnv_toUChars(from.get(), wide.data(), static_cast<int32_t>(wide.size()),
                                                  input.data(), static_cast<int32_t>(input.size()), &status);
        const int32_t length = ucnv_fromUChars(to.get(), output.data(), static_cast<int32_t>(output.size()),
                                               wide.data(), wide_length, &status);
        if (U_FAILURE(status))
            state.SkipWithError("ICU conversion failed");
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_utf8_to_ansi(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(text::utf8_to_ansi(mixed_utf8()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixed_utf8().size()));
}

void BM_icu_utf8_to_gbk(benchmark::State& state) {
    icu_two_step(state, mixed_utf8(), "UTF-8", "windows-936-2000");
}

void BM_ansi_to_utf8(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(text::ansi_to_utf8(mixed_gbk()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixed_gbk().size()));
}

void BM_icu_gbk_to_utf8(benchmark::State& state) {
    icu_two_step(state, mixed_gbk(), "windows-936-2000", "UTF-8");
}

BENCHMARK(BM_utf8_to_ansi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_icu_utf8_to_gbk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ansi_to_utf8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_icu_gbk_to_utf8)->Unit(benchmark::kMicrosecond);

// Keeps the console output and remembers each benchmark's CPU time per iteration (the
// machine is shared, so wall time is noisy), for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_per_iteration[run.benchmark_name()] = run.cpu_accumulated_time / run.iterations;
    }

    std::map<std::string, double> seconds_per_iteration;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& times = reporter.seconds_per_iteration;
    const std::pair<const char*, const char*> pairs[] = {{"BM_utf8_to_ansi", "BM_icu_utf8_to_gbk"},
                                                         {"BM_ansi_to_utf8", "BM_icu_gbk_to_utf8"}};
    for (const auto& [ours, icu] : pairs) {
        const auto our_time = times.find(ours);
        const auto icu_time = times.find(icu);
        if (our_time == times.end() || icu_time == times.end() || our_time->second <= 0)
            continue;
        // Speed relative to ICU's: 1.0 is as fast, above 1 faster; the goal is >= 0.8.
        std::printf("%s speed / ICU two-step speed = %.2f\n", ours, icu_time->second / our_time->second);
    }
    return 0;
}
