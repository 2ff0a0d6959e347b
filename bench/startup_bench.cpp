// Start-up to a window that takes input, beside a minimal Qt Widgets program that shows
// one window. Goal: at most 3 times the minimal program's start-up.
//
// Both are whole processes, so loading the libraries, making the application object and
// the platform plugin count for both alike: this program starts itself again as the
// child to measure. The tool's child does what the program does, with one difference:
// the version address is a build constant, so the child's window is pointed at a
// loopback version service in this process that answers at once with the tool's own
// version (no prompt). Its constructor runs the version check before it returns, as the
// program's does; the child then shows the window. The minimal child shows a plain
// QWidget of the same size. Either child reports on a pipe once its first paint has been
// processed and ends; the time from spawning it to that report is the figure. Both run
// on the offscreen platform, repeated and interleaved; the ratio of the median times is
// printed, and beside it the ratio of the children's CPU times (user and system), which
// load from other processes disturbs less.
//
// A third child starts the tool from a program folder whose journal of unsaved rows
// holds 100,000 rows, which it puts back into the list before the window takes input;
// the tool's child of the first comparison starts from an empty folder. Goal: at most 3
// times the start-up without a journal.
//
// A fourth child starts from a program folder whose history across runs holds 1,000,000
// sites; every tool child opens its folder's history before it shows the window (the
// empty folder's is made then). Goal: at most 1.1 times the start-up without one.

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/result_list/unsaved_rows.h"
#include "app/startup/app_config.h"
#include "app/startup/application.h"
#include "app/startup/history_start.h"
#include "app/startup/qt_translations.h"
#include "app/window/main_window.h"
#include "bench_support.h"
#include "history/site_history.h"
#include "platform/file_io.h"
#include "platform/http_transport.h"
#include "results/journal_format.h"
#include "support/fake_http_server.h"

extern char** environ;

namespace {

constexpr const char* CHILD_FLAG = "--startup-child";
constexpr int journal_rows = 100000;
constexpr int history_sites = 1000000;

// Program folders for the tool's children: one empty, one with a journal of unsaved rows.
struct Folders {
    QTemporaryDir empty;
    QTemporaryDir with_journal;
    QTemporaryDir with_history;
    Folders() {
        std::string bytes;
        for (int i = 0; i < journal_rows; ++i) {
            const std::string n = std::to_string(i);
            bytes += results::journal_line(
                {n, "http://www.site" + n + ".example.com/", "a title of about thirty bytes " + n, "keyword " + n,
                 1 + i % 10, 1 + i % 10, results::RULE_ENTRY_PATTERN, "http://www.site" + n + ".example.com/page"});
        }
        platform::write_file(app::journal_path(platform::from_native_path(with_journal.path().toStdString())), bytes);

        history::OpenOutcome outcome{};
        std::string error;
        const auto history =
            history::SiteHistory::open(platform::from_native_path(with_history.path().toStdString()), outcome, error);
        for (int i = 0; history && i < history_sites; ++i) {
            const std::string n = std::to_string(i);
            history->record_row({.site_url = "http://www.site" + n + ".example.com/",
                                 .title = "a title of about thirty bytes " + n,
                                 .keyword = "keyword " + std::to_string(i / 10),
                                 .page = 1 + i % 10,
                                 .rank = 1 + i % 10},
                                1000 + i);
            if (i % 100000 == 99999)
                history->flush();
        }
    }
    std::string for_kind(const std::string& kind) const {
        if (kind == "tool_history")
            return with_history.path().toStdString();
        return (kind == "tool_journal" ? with_journal : empty).path().toStdString();
    }
};

Folders& folders() {
    static Folders instance;
    return instance;
}

// Reports on `fd` once the first paint of `window` has been processed, then ends the
// process at once, as the program does on exit.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, int fd) : fd_(fd) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued: runs after the paint event has been handled.
            QTimer::singleShot(0, [fd = fd_] {
                const char ready = 'r';
                [[maybe_unused]] const auto written = ::write(fd, &ready, 1);
                std::fflush(nullptr);
                std::quick_exit(0);
            });
        }
        return false;
    }

private:
    int fd_;
    bool seen_ = false;
};

[[noreturn]] void run_child(const std::string& kind, int fd, const std::string& version_url,
                            const std::string& program_dir) {
    int argc = 1;
    char name[] = "startup_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    if (kind != "minimal") {
        app::install_qt_translations();
        platform::init_http();
        app::AppConfig config = app::default_app_config();
        config.version_url = version_url;
        config.run.program_dir = program_dir;
        app::MainWindow window(config, app::default_hooks([] {}));
        app::UnsavedRows unsaved_rows(window.results(), config.run.program_dir);
        if (kind == "tool_journal" && window.results().row_count() != journal_rows)
            std::quick_exit(2);
        app::start_history(window);
        if (!window.history())
            std::quick_exit(3);
        FirstPaint paint(window, fd);
        window.show();
        QApplication::exec();
    } else {
        QWidget window;
        window.resize(776, 560);
        FirstPaint paint(window, fd);
        window.show();
        QApplication::exec();
    }
    std::quick_exit(1);
}

test_support::FakeHttpServer& version_service() {
    // The tool's own version: the check then asks nothing.
    static test_support::FakeHttpServer instance(
        [](const test_support::RecordedRequest&) { return test_support::Reply::text("1.0", "text/plain"); });
    return instance;
}

struct ChildRun {
    double seconds = 0;     // spawn to the report of the first paint
    double cpu_seconds = 0; // the child's user and system time
    bool ok = false;
};

ChildRun spawn_child(const std::string& kind) {
    ChildRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return run;
    const std::string fd_text = std::to_string(fds[1]);
    const std::string url = version_service().url("/soft/siteharvest_version.txt");
    std::string self = "/proc/self/exe";
    std::vector<std::string> arguments = {self, CHILD_FLAG, kind, fd_text, url, folders().for_kind(kind)};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end stays open in the child: dup2 onto itself clears close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return run;
    }
    pollfd ready{fds[0], POLLIN, 0};
    char byte = 0;
    if (::poll(&ready, 1, 30000) == 1 && ::read(fds[0], &byte, 1) == 1 && byte == 'r') {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.ok = true;
    } else {
        ::kill(pid, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

void measure(benchmark::State& state, const std::string& kind) {
    double cpu = 0;
    for (auto _ : state) {
        const std::size_t checks = version_service().request_count();
        const ChildRun run = spawn_child(kind);
        if (!run.ok) {
            state.SkipWithError("the child showed no window");
            return;
        }
        if (kind != "minimal" && version_service().request_count() != checks + 1) {
            state.SkipWithError("the tool's child did not check the version");
            return;
        }
        state.SetIterationTime(run.seconds);
        cpu += run.cpu_seconds;
    }
    state.counters["child_cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

void BM_minimal_widgets_start(benchmark::State& state) {
    measure(state, "minimal");
}
void BM_tool_start(benchmark::State& state) {
    measure(state, "tool");
}
void BM_tool_start_with_journal(benchmark::State& state) {
    measure(state, "tool_journal");
}
void BM_tool_start_with_history(benchmark::State& state) {
    measure(state, "tool_history");
}

BENCHMARK(BM_minimal_widgets_start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(7);
BENCHMARK(BM_tool_start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(7);
BENCHMARK(BM_tool_start_with_journal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(7);
BENCHMARK(BM_tool_start_with_history)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], CHILD_FLAG) == 0)
        run_child(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    // Children inherit the environment: no display needed, and the same platform for both.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench_support::MedianReporter reporter("child_cpu_ms");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tool = reporter.wall["BM_tool_start"];
    const double minimal = reporter.wall["BM_minimal_widgets_start"];
    if (tool > 0 && minimal > 0)
        std::printf("tool start-up / minimal Widgets start-up (medians): %.2f (goal: at most 3); child CPU: %.2f\n",
                    tool / minimal, reporter.counter["BM_tool_start"] / reporter.counter["BM_minimal_widgets_start"]);
    const double with_journal = reporter.wall["BM_tool_start_with_journal"];
    if (tool > 0 && with_journal > 0)
        std::printf("start-up with a %d-row journal / without (medians): %.2f (goal: at most 3); child CPU: %.2f\n",
                    journal_rows, with_journal / tool,
                    reporter.counter["BM_tool_start_with_journal"] / reporter.counter["BM_tool_start"]);
    const double with_history = reporter.wall["BM_tool_start_with_history"];
    if (tool > 0 && with_history > 0)
        std::printf("start-up with a history of %d sites / with an empty one (medians): %.2f (goal: at most 1.1); "
                    "child CPU: %.2f\n",
                    history_sites, with_history / tool,
                    reporter.counter["BM_tool_start_with_history"] / reporter.counter["BM_tool_start"]);
    benchmark::Shutdown();
    return 0;
}
