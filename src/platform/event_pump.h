#pragma once

// Window-message pumping and waits that keep the user-interface thread alive.

#include <functional>

namespace platform {

// True on the thread that runs the application's event loop.
bool on_ui_thread();

// Dispatches the events pending for the calling thread and returns. On a thread
// without an event loop there is nothing to dispatch.
void pump_events();

// Waits `interval` units (unit 0 milliseconds, 1 seconds, 2 minutes, 3 hours) while
// dispatching the calling thread's events: on the UI thread through a nested event
// loop, elsewhere as a plain sleep. Always ends and returns true.
bool wait_pumping(double interval, int unit = 0);

// Runs `work` on the UI thread and returns when it has finished there. Called on the
// UI thread itself it just runs `work`. Without a running application it runs `work`
// on the calling thread.
void run_on_ui_thread(const std::function<void()>& work);

} // namespace platform
