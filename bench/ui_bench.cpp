// The main window during work. Goals: while a run against the loopback service adds
// rows, and while 字母扩展 appends suggestions to a long long-tail box, the UI thread's
// median stall stays under 50 ms and its worst under 200 ms (a 10 ms timer probe
// measures how late each tick comes); and after 10,000 rows the peak resident memory
// stays within 2.5x that of the idle window.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/result_list/unsaved_rows.h"
#include "app/services/long_tail_commands.h"
#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "support/fake_http_server.h"

namespace {

constexpr int PROBE_MS = 10;

// Kilobytes of a /proc/self/status field (VmRSS, VmHWM).
long status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

std::string page_of(const std::string& word, int offset) {
    std::string body = "<html><body>";
    for (int i = 0; i < 10; ++i) {
        body += "<div><a href=\"/x\">1.&#160;Title " + std::to_string(i) +
                "</a><div class=\"abs\">abstract<br /><span class=\"site\">s" + std::to_string(offset + i) + "." +
                word.substr(0, 12) + ".example</span></div></div>";
    }
    return body + "</body></html>";
}

std::string word_of(const std::string& target) {
    const auto from = target.find("&word=");
    const auto to = target.find("&pn=");
    return from == std::string::npos || to == std::string::npos ? "x" : target.substr(from + 6, to - from - 6);
}

// Lateness of each probe tick while `busy` holds, in milliseconds.
std::vector<double> probe_stalls(const std::function<bool()>& busy) {
    std::vector<double> stalls;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stalls.push_back(std::max(0.0, (now - last) / 1e6 - PROBE_MS));
        last = now;
    });
    probe.start(PROBE_MS);
    while (busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return stalls;
}

void report(benchmark::State& state, std::vector<double> stalls) {
    if (stalls.empty())
        return;
    std::sort(stalls.begin(), stalls.end());
    state.counters["median_stall_ms"] = stalls[stalls.size() / 2];
    state.counters["worst_stall_ms"] = stalls.back();
    state.counters["probes"] = static_cast<double>(stalls.size());
}

app::AppConfig config_for(const test_support::FakeHttpServer& server, const QTemporaryDir& dir) {
    app::AppConfig config;
    config.run.engine_services = {{"baidu", server.url("")}};
    config.run.program_dir = dir.path().toStdString();
    return config;
}

void BM_UiStallDuringRun(benchmark::State& state) {
    test_support::FakeHttpServer server([](const test_support::RecordedRequest& request) {
        return test_support::Reply::text(page_of(word_of(request.target), 0), "text/html; charset=utf-8");
    });
    QTemporaryDir dir;
    for (auto _ : state) {
        app::MainWindow window(config_for(server, dir));
        // The journal of unsaved rows follows the list, as in the program.
        app::UnsavedRows unsaved_rows(window.results(), config_for(server, dir).run.program_dir);
        window.show();
        std::string long_tail;
        for (int i = 0; i < 50; ++i)
            long_tail += "keyword" + std::to_string(i) + "\r\n";
        app::set_box_text(window.long_tail_box(), long_tail);
        window.pages_box().setText(QStringLiteral("3"));
        window.search_button().click();
        QElapsedTimer running;
        running.start();
        // Rows come one a second; eight seconds see several rows, many requests and
        // every hand-over a run makes.
        std::vector<double> stalls = probe_stalls([&] { return running.elapsed() < 8000; });
        state.counters["rows"] = window.results().row_count();
        state.counters["requests"] = static_cast<double>(server.request_count());
        // The run report was drawn during the run.
        auto* run_report = window.findChild<QLineEdit*>(QStringLiteral("运行报告"));
        state.counters["report_shown"] = run_report && !run_report->text().isEmpty() ? 1 : 0;
        report(state, std::move(stalls));
        window.stop_button().click();
        app::message_box_seam::set_next_answer(app::MessageAnswer::no);
        window.close();
        // The run ends with the window.
    }
}
BENCHMARK(BM_UiStallDuringRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run whose pages have no entries and no mark the tool knows: nothing waits, so pages
// come as fast as the loopback serves them, and each one hands the run report a new
// count and a new problem.
void BM_UiStallDuringReportUpdates(benchmark::State& state) {
    test_support::FakeHttpServer server([](const test_support::RecordedRequest&) {
        return test_support::Reply::text("<html><body>a layout of its own</body></html>", "text/html");
    });
    QTemporaryDir dir;
    for (auto _ : state) {
        app::MainWindow window(config_for(server, dir));
        window.show();
        std::string long_tail;
        for (int i = 0; i < 200; ++i)
            long_tail += "<b>keyword" + std::to_string(i) + "</b>\r\n";
        app::set_box_text(window.long_tail_box(), long_tail);
        window.pages_box().setText(QStringLiteral("10"));
        window.search_button().click();
        QElapsedTimer running;
        running.start();
        std::vector<double> stalls = probe_stalls([&] { return running.elapsed() < 4000; });
        state.counters["requests"] = static_cast<double>(server.request_count());
        auto* run_report = window.findChild<QLineEdit*>(QStringLiteral("运行报告"));
        state.counters["report_shown"] = run_report && !run_report->text().isEmpty() ? 1 : 0;
        report(state, std::move(stalls));
        window.stop_button().click();
        window.close();
    }
}
BENCHMARK(BM_UiStallDuringReportUpdates)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 字母扩展 over twenty main keywords (720 requests at the program's pace of five a second,
// far more than the measure lasts) while the long-tail box already holds 5,000 lines: every
// answer brings ten new suggestions, checked against each line of the box and appended.
void BM_UiStallDuringLetterExpansion(benchmark::State& state) {
    test_support::FakeHttpServer suggestions([](const test_support::RecordedRequest& request) {
        const std::string wd = request.target.substr(7, request.target.find('&') - 7);
        std::string list;
        for (int i = 0; i < 10; ++i)
            list += std::string(i ? "," : "") + "\"" + wd + " s" + std::to_string(i) + "\"";
        test_support::Reply reply = test_support::Reply::text(
            "jQuery110202664442080056231_1410524308400({q:\"x\",p:false,\"s\":[" + list + "]});", "text/javascript");
        reply.delay = std::chrono::milliseconds(20);
        return reply;
    });
    test_support::FakeHttpServer pages;
    QTemporaryDir dir;
    for (auto _ : state) {
        app::AppConfig config = config_for(pages, dir);
        config.suggest_services = {{"baidu", suggestions.url("")}};
        app::MainWindow window(config);
        window.show();
        std::string long_tail;
        for (int i = 0; i < 5000; ++i)
            long_tail += "long tail keyword " + std::to_string(i) + "\r\n";
        app::set_box_text(window.long_tail_box(), long_tail);
        std::string main_keywords;
        for (int i = 0; i < 20; ++i)
            main_keywords += "main" + std::to_string(i) + "\r\n";
        app::set_box_text(window.main_keyword_box(), main_keywords);
        const int lines_before = window.long_tail_box().blockCount();

        const std::unique_ptr<QMenu> menu = window.long_tail_commands().context_menu();
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral(u"字母扩展"))
                action->trigger();
        }
        if (!window.long_tail_commands().running())
            state.SkipWithError("字母扩展 did not start");
        QElapsedTimer running;
        running.start();
        std::vector<double> stalls = probe_stalls([&] { return running.elapsed() < 8000; });
        state.counters["requests"] = static_cast<double>(suggestions.request_count());
        state.counters["lines_appended"] = window.long_tail_box().blockCount() - lines_before;
        report(state, std::move(stalls));
        window.close();
        // Closing the window ends the command, its request under way too.
    }
}
BENCHMARK(BM_UiStallDuringLetterExpansion)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenThousandRowsMemory(benchmark::State& state) {
    // Ten new sites on every page.
    test_support::FakeHttpServer server([](const test_support::RecordedRequest& request) {
        return test_support::Reply::text(page_of(word_of(request.target), 0), "text/html; charset=utf-8");
    });
    QTemporaryDir dir;
    for (auto _ : state) {
        app::AppConfig config = config_for(server, dir);
        // Rows as fast as the loopback serves them: one hand-over to the UI thread per row.
        config.run.settings = {harvest::Millis(0), harvest::Millis(0)};
        auto window = std::make_unique<app::MainWindow>(config);
        window->show();
        QCoreApplication::processEvents();
        const long idle_kb = status_kb("VmRSS");

        std::string long_tail;
        for (int i = 0; i < 1000; ++i)
            long_tail += "k" + std::to_string(i) + "\r\n";
        app::set_box_text(window->long_tail_box(), long_tail);
        window->pages_box().setText(QStringLiteral("1"));
        window->search_button().click();
        std::vector<double> stalls = probe_stalls([&] { return window->runs().live_runs() > 0; });
        window->repaint();
        QCoreApplication::processEvents();
        const long peak_kb = status_kb("VmHWM");
        if (window->results().row_count() != 10000)
            state.SkipWithError("the run did not list 10,000 rows");
        state.counters["idle_rss_kb"] = static_cast<double>(idle_kb);
        state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
        state.counters["peak_to_idle"] = static_cast<double>(peak_kb) / static_cast<double>(idle_kb);
        report(state, std::move(stalls));
    }
}
BENCHMARK(BM_TenThousandRowsMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
