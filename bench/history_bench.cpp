// The history across runs with 1,000,000 sites in it:
// - recording and checking a row (the only-new check, then the row queued for the
//   writer), one row after another over 100,000 rows not yet in it; goal: median at most
//   20 µs. The mean with the writer's work flushed at the end is printed beside it;
// - the file's size per site; goal: at most 250 bytes;
// - export of the whole history to CSV (UTF-8), beside one buffered write of the same
//   bytes; goal: at least 0.3 times its speed.
// Start-up with such a history is measured by startup_bench.

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "history/history_export.h"
#include "history/site_history.h"
#include "platform/file_io.h"
#include "results/program_files.h"

namespace {

// Number of sites put into the history before any timing; bytes_per_site is divided by it, and the
// printed lines quote it, also as the export's row count.
constexpr int site_count = 1000000;
// Rows in one timed round; the median is read at index checked_rows / 2 = 50,000.
constexpr int checked_rows = 100000;

// Builds a row whose URL is unique for each prefix and i. The keyword changes every ten rows and
// page and rank cycle 1 to 10: i = 23 gives "keyword 2", page 4, rank 4.
results::ResultRow site_row(const std::string& prefix, int i) {
    const std::string n = std::to_string(i);
    results::ResultRow row;
    row.site_url = "http://www." + prefix + n + ".example.com/";
    row.title = "a title of about thirty bytes " + n;
    row.keyword = "keyword " + std::to_string(i / 10);
    row.page = 1 + i % 10;
    row.rank = 1 + i % 10;
    return row;
}

// Owns the temporary folder and the history opened in it. The folder lives as long as this object,
// so the history files stay on disk for all benchmarks.
struct Filled {
    QTemporaryDir folder;
    std::shared_ptr<history::SiteHistory> history;
    double bytes_per_site = 0;

    Filled() {
        const std::string gbk_folder = platform::from_native_path(folder.path().toStdString());
        history::OpenOutcome outcome{};
        std::string error;
        history = history::SiteHistory::open(gbk_folder, outcome, error);
        // Every benchmark needs this history, so a failed open ends the program with the error
        // text.
        if (!history) {
            std::fprintf(stderr, "no history: %s\n", error.c_str());
            std::exit(1);
        }
        for (int i = 0; i < site_count; ++i) {
            // Each site gets its own increasing value, 1000 + i, as the second argument.
            history->record_row(site_row("site", i), 1000 + i);
            if (i % 100000 == 99999)
                history->flush(); // the queue never holds more than a block
        }
        // Writes out anything still queued before the file sizes are summed.
        history->flush();
        std::uintmax_t bytes = 0;
        // rfind(prefix, 0) == 0 is a prefix test: every file whose name starts with the history
        // file's name counts. For example, 200,000,000 bytes over 1,000,000 sites gives 200 bytes
        // per site.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString()))
            if (entry.path().filename().string().rfind(platform::to_native_path(results::program_files::history()),
                                                       0) == 0)
                bytes += entry.file_size();
        bytes_per_site = static_cast<double>(bytes) / site_count;
    }
    // Path of a named file inside the temporary folder. It is used for the exported CSV and the
    // plain copy.
    std::string path(const char* name) const { return folder.filePath(QString::fromLatin1(name)).toStdString(); }
};

// Built once, on the first call; main calls it before the benchmarks run, so filling a million
// rows is never timed.
Filled& filled() {
    static Filled instance;
    return instance;
}

// Results of the latest round, copied into counters after the loop.
double median_us = 0;
double mean_us_with_writes = 0;

void BM_record_and_check(benchmark::State& state) {
    history::SiteHistory& history = *filled().history;
    // Taken once, so every check in the run compares against the same start and each new row is
    // recorded at run_start + i.
    const std::int64_t run_start = history::now_ms();
    int round = 0;
    for (auto _ : state) {
        std::vector<double> each;
        each.reserve(checked_rows);
        const auto all_start = std::chrono::steady_clock::now();
        for (int i = 0; i < checked_rows; ++i) {
            // The row is built before start is read, so only the check and the record are in each
            // sample; the "new" prefix keeps these URLs apart from the filled "site" rows.
            const results::ResultRow row = site_row("new" + std::to_string(round) + "-", i);
            const auto start = std::chrono::steady_clock::now();
            if (!history.known_before(row.site_url, run_start))
                history.record_row(row, run_start + i);
            each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        history.flush();
        const double all =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - all_start).count();
        // nth_element puts the 50,000th smallest sample in place without a full sort; with an even
        // count this is the upper middle sample.
        std::nth_element(each.begin(), each.begin() + checked_rows / 2, each.end());
        median_us = each[checked_rows / 2];
        // Unlike the median, this mean includes building the rows and the final flush, spread over
        // the 100,000 rows.
        mean_us_with_writes = all / checked_rows;
        ++round;
    }
    state.counters["median_us"] = median_us;
    state.counters["mean_us_with_writes"] = mean_us_with_writes;
    state.counters["bytes_per_site"] = filled().bytes_per_site;
}

// Writes history.csv into the folder; BM_history_single_write, registered after it, reads that
// file, so it needs this benchmark to have run first.
void BM_history_export(benchmark::State& state) {
    for (auto _ : state) {
        const auto outcome = history::export_history(*filled().history, results::ExportFormat::csv_utf8,
                                                     platform::from_native_path(filled().path("history.csv")));
        if (!outcome.written)
            state.SkipWithError(outcome.error.c_str());
    }
}

// The same bytes, already in memory, written with one buffered write and flushed to disk
// as the export does.
void BM_history_single_write(benchmark::State& state) {
    std::ifstream in(filled().path("history.csv"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        std::FILE* file = std::fopen(filled().path("plain.csv").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
    }
    // Lets the console table show the throughput of the plain write.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Each benchmark runs three repetitions of one iteration; the reporter keeps the median of the
// three.
BENCHMARK(BM_record_and_check)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_history_export)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_history_single_write)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Only the median aggregate is kept. Counters from all benchmarks share one map keyed by
    // counter name, and wall times are keyed by function name.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                wall[run.run_name.function_name] = run.GetAdjustedRealTime();
                for (const auto& [name, counter] : run.counters)
                    counters[name] = counter.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> wall, counters;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    filled(); // before any timing
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Skipped when a filter left BM_record_and_check out, because then its counters are absent.
    if (reporter.counters.count("median_us")) {
        const double median = reporter.counters.at("median_us");
        std::printf("history of %d sites: record and check a row, median %.2f us (goal: at most 20); mean with the "
                    "writes %.2f us\n",
                    site_count, median, reporter.counters.at("mean_us_with_writes"));
        const double bytes = reporter.counters.at("bytes_per_site");
        std::printf("history of %d sites: %.1f bytes per site (goal: at most 250)\n", site_count, bytes);
    }
    if (reporter.wall.count("BM_history_export") && reporter.wall.count("BM_history_single_write")) {
        // Ratio of plain write time to export time: for example, 40 ms over 100 ms gives 0.40,
        // which meets the 0.3 goal.
        const double speed = reporter.wall.at("BM_history_single_write") / reporter.wall.at("BM_history_export");
        std::printf("history export of %d rows: %.2fx the speed of one buffered write of the same bytes "
                    "(goal: at least 0.3)\n",
                    site_count, speed);
    }
}
