#pragma once

// The UI thread's events, dispatched from inside a long handler.

namespace platform {

// True on the thread that runs the application's event loop.
bool on_ui_thread();

// Dispatches the events pending for the UI thread and returns. On any other thread, or
// without an application, there is nothing to dispatch.
void pump_events();

} // namespace platform
