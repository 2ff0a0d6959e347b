#pragma once

// Threads for jobs that must not run on their caller's thread. Each job has a thread of
// its own while it runs; a thread whose job has ended waits a little for the next one
// before it ends, so that a run of short jobs does not start a thread for each.

#include <functional>

namespace web {

// Runs `job` on a waiting thread, or on a new one when none waits. Throws
// std::system_error when a thread is needed and none can be started.
void run_on_worker_thread(std::function<void()> job);

} // namespace web
