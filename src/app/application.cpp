#include "app/application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/service_hooks.h"
#include "platform/http_transport.h"

namespace app {

MainWindowHooks default_hooks() {
    return service_hooks([] {
        // The user chose to update: the program ends at once, as after closing the window.
        std::fflush(nullptr);
        std::quick_exit(0);
    });
}

void run_until_closed(MainWindow& window) {
    QObject::connect(&window, &MainWindow::closed, qApp, [] { QCoreApplication::exit(0); });
    window.show();
    const int code = QApplication::exec();
    release_state_texts(window.state());
    std::fflush(nullptr);
    // No destructors past this point: a detached dispatcher may still be using the
    // shared state, libcurl or the code-page converters.
    std::quick_exit(code);
}

void run_application(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::init_http();
    MainWindow window(default_app_config(), default_hooks());
    run_until_closed(window);
}

} // namespace app
