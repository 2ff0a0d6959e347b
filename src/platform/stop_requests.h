#pragma once

// Requests from outside to end the program at once: Ctrl+C, SIGTERM and a closing
// terminal on Debian (SIGINT, SIGTERM, SIGHUP); Ctrl+C, Ctrl+Break, a closing console,
// logoff and shutdown on Windows. Once watched, such a request no longer ends the process
// by itself: it is noted, and the program ends its work and exits.

namespace platform {

void watch_stop_requests();
// True once a request came (any thread; safe to poll).
bool stop_requested();

// Whether standard output is a terminal (a console on Windows) rather than a file or pipe.
bool output_is_terminal();

} // namespace platform
