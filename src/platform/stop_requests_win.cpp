#include "platform/stop_requests.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {

std::atomic<bool> requested{false};

BOOL WINAPI note_request(DWORD event) {
    requested.store(true);
    // A closing console, logoff or shutdown ends the process once this returns: leave the
    // program a moment to write what it has (its rows are on disk already).
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        std::this_thread::sleep_for(std::chrono::seconds(3));
    return TRUE;
}

} // namespace

void watch_stop_requests() {
    SetConsoleCtrlHandler(note_request, TRUE);
}

bool stop_requested() {
    return requested.load();
}

bool output_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

} // namespace platform
