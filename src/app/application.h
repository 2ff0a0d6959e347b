#pragma once

// Start-up and shut-down of the tool.

#include <functional>

#include "app/main_window.h"

namespace app {

// The services the main window calls from its own events, as the program uses them.
MainWindowHooks default_hooks();

// Shows `window` and runs the event loop until the user closes it; then releases the
// state texts and ends the process at once. Dispatcher threads still running are not
// waited for: they end with the process and never see a destroyed object.
// `before_exit` runs after the loop, before the process ends.
[[noreturn]] void run_until_closed(MainWindow& window, const std::function<void()>& before_exit = {});

// The program: HTTP set-up, the main window with the build's addresses, the event loop.
[[noreturn]] void run_application(int argc, char** argv);

} // namespace app
