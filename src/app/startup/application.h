#pragma once

// Start-up and shut-down of the tool.

#include <functional>

#include "app/window/main_window.h"

namespace app {

// The services the main window calls from its own events, as the program uses them.
// `end_program` runs when the user accepts the update prompt; the program then ends at
// once, as after closing the window.
MainWindowHooks default_hooks(std::function<void()> end_program);

// Shows `window` and runs the event loop until the user closes it; then ends the
// window's runs, runs `before_exit` and returns the loop's exit code. The runs are not
// waited for here: their threads end with the window, within about a second.
int run_until_closed(MainWindow& window, const std::function<void()>& before_exit = {});

// The program: HTTP set-up, the main window with the build's addresses, the event loop.
int run_application(int argc, char** argv);

// The console program beside it on Windows: the same commands and exit codes, and no
// window; without a command it says so and ends with the usage exit code.
int run_without_window(int argc, char** argv);

} // namespace app
