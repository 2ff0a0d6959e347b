// Deduplicate and Save on large result lists: both must grow about linearly with the
// number of rows (40,000 rows against 10,000: at most 6x for Deduplicate with half of the
// rows repeated, at most 5x for Save). The list is shown in a tree view, as in the
// window, so the view's share of removing rows is measured too.

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/result_list/result_list_model.h"
#include "app/result_list/result_tools.h"
#include "app/window/message_box.h"
#include "results/results_files.h"
#include "text/code_page.h"

namespace {

// `count` rows; with `repeats`, every second row repeats an earlier address.
std::vector<app::ResultRow> make_rows(int count, bool repeats) {
    const std::string chinese = text::utf8_to_ansi(reinterpret_cast<const char*>(u8"中文网"));
    std::mt19937 random(7);
    std::vector<std::string> unique;
    std::vector<app::ResultRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string url;
        if (repeats && i % 2 == 1) {
            url = unique[random() % unique.size()];
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%07zu", unique.size());
            url = "http://www." + (unique.size() % 8 == 0 ? chinese : std::string("site")) + number + ".com/";
            unique.push_back(url);
        }
        rows.push_back({std::to_string(i), url, chinese + std::to_string(i)});
    }
    return rows;
}

// A filled list shown in a tree view, as in the window. Built and destroyed outside the
// timed part.
struct ShownList {
    explicit ShownList(const std::vector<app::ResultRow>& rows) {
        for (const auto& row : rows)
            model->append_row(row);
        view->setModel(model.get());
        view->show();
    }
    std::unique_ptr<app::ResultListModel> model = std::make_unique<app::ResultListModel>();
    std::unique_ptr<QTreeView> view = std::make_unique<QTreeView>();
};

void BM_deduplicate(benchmark::State& state) {
    const auto rows = make_rows(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ShownList>(rows);
        state.ResumeTiming();
        app::deduplicate_results(*list->model);
        state.PauseTiming();
        if (list->model->row_count() != static_cast<int>(rows.size() / 2))
            state.SkipWithError("wrong number of rows left");
        list.reset();
        state.ResumeTiming();
    }
}

void BM_save(benchmark::State& state) {
    const auto rows = make_rows(static_cast<int>(state.range(0)), false);
    QTemporaryDir dir;
    const std::string program_dir = dir.path().toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ShownList>(rows);
        std::string saved_text;
        results::ResultsFiles files;
        app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
        state.ResumeTiming();
        app::save_results(*list->model, saved_text, files, program_dir, nullptr);
        state.PauseTiming();
        if (list->model->row_count() != 0)
            state.SkipWithError("save failed");
        list.reset();
        saved_text = {};
        state.ResumeTiming();
    }
}

BENCHMARK(BM_deduplicate)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_save)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times;
};

void print_ratio(const RatioReporter& reporter, const std::string& name, double limit) {
    const auto small = reporter.times.find(name + "/10000");
    const auto large = reporter.times.find(name + "/40000");
    if (small == reporter.times.end() || large == reporter.times.end() || small->second.real <= 0 ||
        small->second.cpu <= 0)
        return;
    const double real = large->second.real / small->second.real;
    const double cpu = large->second.cpu / small->second.cpu;
    std::printf("%s: 40000 rows take %.2fx the time of 10000 (CPU time %.2fx; limit %.0fx)%s\n", name.c_str(), real,
                cpu, limit, real <= limit ? "" : "  OVER THE LIMIT");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_ratio(reporter, "BM_deduplicate", 6);
    print_ratio(reporter, "BM_save", 5);
    return 0;
}
