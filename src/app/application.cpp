#include "app/application.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/program_folder_notice.h"
#include "app/qt_translations.h"
#include "app/service_hooks.h"
#include "app/unsaved_rows.h"
#include "platform/console.h"
#include "platform/http_transport.h"

namespace app {

MainWindowHooks default_hooks() {
    return service_hooks([] {
        // The user chose to update: the program ends at once, as after closing the window.
        std::fflush(nullptr);
        std::_Exit(0);
    });
}

void run_until_closed(MainWindow& window, const std::function<void()>& before_exit) {
    QObject::connect(&window, &MainWindow::closed, qApp, [] { QCoreApplication::exit(0); });
    window.show();
    const int code = QApplication::exec();
    if (before_exit)
        before_exit();
    release_state_texts(window.state());
    std::fflush(nullptr);
    // No destructors past this point: a detached dispatcher may still be using the
    // shared state, libcurl or the code-page converters.
    std::_Exit(code);
}

void run_application(int argc, char** argv) {
    // --version and --help answer without a display.
    platform::attach_console_output();
    if (const auto code = handle_command_line({argv + std::min(argc, 1), argv + argc}, std::cout)) {
        std::cout.flush();
        std::exit(*code);
    }
    QApplication application(argc, argv);
    set_application_identity();
    install_qt_translations();
    platform::init_http();
    MainWindow window(default_app_config(), default_hooks());
    // Rows a crashed run left unsaved are back in the list before the window takes input.
    UnsavedRows unsaved_rows(window.results(), window.config().program_dir);
    QTimer::singleShot(0, &window, [&window, &unsaved_rows] {
        warn_if_program_folder_unusable(window.config(), &window);
        warn_if_rows_unprotected(unsaved_rows, &window);
    });
    run_until_closed(window, [&unsaved_rows] { unsaved_rows.finish(); });
}

} // namespace app
