#pragma once

// Keyword expansion and the version check, bound to the main window's events.

#include <functional>

#include "app/main_window.h"

namespace app {

// Hooks that run keyword expansion on every change of 编辑框3 and the version check
// at creation. `end_program` ends the process after the user accepts the update
// prompt; tests hand in their own.
MainWindowHooks service_hooks(std::function<void()> end_program);

} // namespace app
