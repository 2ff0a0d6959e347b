// Export and deduplication by domain on 1,000,000 rows, each against its plain
// baseline: CSV export at least 0.5x the speed of writing the same bytes with one
// buffered write; 按主域名去重复 at most 2x a plain hash-set pass over the same hosts.

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "results/domain_keys.h"
#include "results/export_rows.h"
#include "results/site_deduplicate.h"
#include "text/code_page.h"

namespace {

constexpr int row_count = 1000000;

// Rows as a long harvest gives them: most sites seen once or twice, a mix of suffixes,
// Chinese titles and keywords.
const std::vector<results::ResultRow>& rows() {
    static const std::vector<results::ResultRow> made = [] {
        const std::string title = text::utf8_to_ansi(reinterpret_cast<const char*>(u8"中文网站标题，关于"));
        const std::string keyword = text::utf8_to_ansi(reinterpret_cast<const char*>(u8"长尾关键词"));
        const char* suffixes[] = {".com", ".com.cn", ".net", ".github.io", ".co.uk", ".cn"};
        std::vector<results::ResultRow> out;
        out.reserve(row_count);
        for (int i = 0; i < row_count; ++i) {
            const long long site = (i * 7919LL) % (row_count * 2 / 3);
            const std::string host = (site % 3 == 0   ? "www."
                                      : site % 3 == 1 ? "blog."
                                                      : "") +
                                     std::string("site") + std::to_string(site) + suffixes[site % 6];
            out.push_back({std::to_string(i), "http://" + host + "/", title + std::to_string(i % 100), keyword,
                           i % 10 + 1, i % 10 + 1, 0, "http://" + host + "/page/" + std::to_string(i)});
        }
        return out;
    }();
    return made;
}

const results::DomainKeys& keys() {
    static const results::DomainKeys loaded;
    return loaded;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void BM_csv_export(benchmark::State& state) {
    const std::string path = folder().filePath(QStringLiteral("export.csv")).toStdString();
    for (auto _ : state) {
        const auto outcome = results::export_rows(rows(), results::ExportFormat::csv_utf8, path, keys());
        if (!outcome.written)
            state.SkipWithError(outcome.error.c_str());
    }
}

// The same bytes, already in memory, written with one buffered write and flushed to
// disk as the export does.
void BM_csv_single_write(benchmark::State& state) {
    const std::string source = folder().filePath(QStringLiteral("export.csv")).toStdString();
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = folder().filePath(QStringLiteral("plain.csv")).toStdString();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_deduplicate_by_domain(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(results::rows_to_keep_by_domain(rows(), keys()));
}

void BM_hash_set_of_hosts(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<bool> keep(rows().size());
        std::unordered_set<std::string> seen;
        seen.reserve(rows().size());
        for (std::size_t i = 0; i < rows().size(); ++i)
            keep[i] = seen.insert(std::string(results::host_of_address(rows()[i].site_url))).second;
        benchmark::DoNotOptimize(keep);
    }
}

BENCHMARK(BM_csv_export)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_csv_single_write)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_deduplicate_by_domain)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_hash_set_of_hosts)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// Export formats on a helper thread too, so its CPU time is the whole process's.
// Prints the usual table and keeps each benchmark's median wall and CPU time.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                wall[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> wall, cpu;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    rows(); // built before any timing
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& wall = reporter.wall;
    const auto& cpu = reporter.cpu;
    if (wall.count("BM_csv_export") && wall.count("BM_csv_single_write")) {
        const double speed = wall.at("BM_csv_single_write") / wall.at("BM_csv_export");
        std::printf("CSV export of %d rows: %.2fx the speed of one buffered write of the same bytes "
                    "(at least 0.5x; CPU time %.2fx)%s\n",
                    row_count, speed, cpu.at("BM_csv_single_write") / cpu.at("BM_csv_export"),
                    speed >= 0.5 ? "" : "  TOO SLOW");
    }
    if (wall.count("BM_deduplicate_by_domain") && wall.count("BM_hash_set_of_hosts")) {
        const double ratio = wall.at("BM_deduplicate_by_domain") / wall.at("BM_hash_set_of_hosts");
        std::printf("Deduplicate by domain on %d rows: %.2fx the time of a hash-set pass over the hosts "
                    "(at most 2x; CPU time %.2fx)%s\n",
                    row_count, ratio, cpu.at("BM_deduplicate_by_domain") / cpu.at("BM_hash_set_of_hosts"),
                    ratio <= 2 ? "" : "  TOO SLOW");
    }
    return 0;
}
