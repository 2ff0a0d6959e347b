#include "app/startup/application.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "app/command/check_command.h"
#include "app/command/harvest_command.h"
#include "app/result_list/unsaved_rows.h"
#include "app/services/service_hooks.h"
#include "app/startup/app_identity.h"
#include "app/startup/command_line.h"
#include "app/startup/custom_engine_notice.h"
#include "app/startup/history_start.h"
#include "app/startup/program_folder_notice.h"
#include "app/startup/qt_translations.h"
#include "app/startup/read_page_command.h"
#include "app/startup/window_slot.h"
#include "platform/console.h"
#include "platform/http_transport.h"
#include "platform/program_folder.h"
#include "platform/qt_regex.h"
#include "platform/stop_requests.h"

namespace app {

MainWindowHooks default_hooks(std::function<void()> end_program) {
    return service_hooks(std::move(end_program));
}

int run_until_closed(MainWindow& window, const std::function<void()>& before_exit) {
    QObject::connect(&window, &MainWindow::closed, qApp, [] { QCoreApplication::exit(0); });
    window.show();
    const int code = QApplication::exec();
    window.runs().end_runs();
    if (before_exit)
        before_exit();
    return code;
}

namespace {

// --version, --help, --read-page and the commands, none of which opens a window; nothing
// when the window is to start.
std::optional<int> run_commands(int argc, char** argv) {
    platform::keep_qt_regex_off_jit();
    // --version and --help answer without a display.
    platform::attach_console_output();
    if (const auto code = handle_command_line({argv + std::min(argc, 1), argv + argc}, std::cout, std::cerr)) {
        std::cout.flush();
        std::cerr.flush();
        return *code;
    }
    if (asks_to_read_page({argv + std::min(argc, 1), argv + argc})) {
        // Without a window; the arguments as Qt has them, so a file name reads right
        // whatever the system's code page.
        const QCoreApplication core(argc, argv);
        set_application_name();
        std::vector<std::string> arguments;
        for (const QString& argument : QCoreApplication::arguments().mid(1))
            arguments.push_back(argument.toStdString());
        const int code =
            read_page_command(arguments, platform::program_folder(application_id()).path, std::cout, std::cerr);
        std::cout.flush();
        return code;
    }
    if (argc > 1 && (std::string_view(argv[1]) == "harvest" || std::string_view(argv[1]) == "check")) {
        // Without a window or a display, for scripts and the task scheduler.
        const QCoreApplication core(argc, argv);
        set_application_name();
        platform::init_http();
        platform::watch_stop_requests();
        std::vector<std::string> arguments;
        for (const QString& argument : QCoreApplication::arguments().mid(2))
            arguments.push_back(argument.toStdString());
        const command::CommandIo io{.out = std::cout,
                                    .err = std::cerr,
                                    .terminal = platform::output_is_terminal(),
                                    .stop_requested = [] { return platform::stop_requested(); }};
        const int code = std::string_view(argv[1]) == "check"
                             ? command::check_command(arguments, default_app_config(), io)
                             : command::harvest_command(arguments, default_app_config(), io);
        std::cout.flush();
        return code;
    }
    return std::nullopt;
}

} // namespace

int run_without_window(int argc, char** argv) {
    if (const std::optional<int> code = run_commands(argc, argv))
        return *code;
    std::cerr << "siteharvest-cli：请给出命令：harvest、check 或 --read-page；打开窗口请用 siteharvest.exe\n"
                 "请用 siteharvest-cli --help 查看用法\n"
              << std::flush;
    return EXIT_USAGE;
}

int run_application(int argc, char** argv) {
    if (const std::optional<int> code = run_commands(argc, argv))
        return *code;
    QApplication application(argc, argv);
    set_application_identity();
    install_qt_translations();
    platform::init_http();
    // The engines the user added are listed beside the built-in ones.
    const std::string engine_problems = add_custom_engines(default_app_config().run.program_dir);
    // The user chose to update before the window took input: the program ends, as after
    // closing the window.
    MainWindow window(default_app_config(), default_hooks([] { QCoreApplication::exit(0); }));
    // Rows a crashed run left unsaved are back in the list before the window takes input.
    UnsavedRows unsaved_rows(window.results(), window.config().run.program_dir);
    // A second copy opens beside the first, not over it.
    const WindowSlot slot(temporary_folder());
    window.move(slot.window_place());
    QTimer::singleShot(0, &window, [&window, &unsaved_rows, &engine_problems] {
        warn_if_program_folder_unusable(window.config(), &window);
        tell_custom_engine_problems(engine_problems, &window);
        warn_if_rows_unprotected(unsaved_rows, &window);
        start_history(window);
    });
    return run_until_closed(window, [&unsaved_rows] { unsaved_rows.finish(); });
}

} // namespace app
