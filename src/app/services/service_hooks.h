#pragma once

// Keyword expansion and the version check, bound to the main window's events.

#include <functional>

#include "app/window/main_window.h"

namespace app {

// Hooks that run keyword expansion on every change of 编辑框3 and start the version check
// at creation, both on threads of their own. `end_program` runs once the user has
// accepted the update prompt and the home page is open: the program is to end. One
// window's hooks; tests hand in their own.
MainWindowHooks service_hooks(std::function<void()> end_program);

} // namespace app
