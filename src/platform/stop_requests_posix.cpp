/*
 * Catches SIGINT, SIGTERM and SIGHUP with a handler that only sets an atomic flag, which
 * stop_requested reads.
 */
#include "platform/stop_requests.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<bool> requested{false};

extern "C" void note_request(int) {
    requested.store(true);
}

} // namespace

void watch_stop_requests() {
    struct sigaction action {};
    action.sa_handler = note_request;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART is set, so a blocking call that the signal interrupts fails with EINTR.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool stop_requested() {
    return requested.load();
}

bool output_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace platform
