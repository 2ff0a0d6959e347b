#include "support/process_kill.h"

#include <windows.h>

#include <cstdlib>

namespace test_support {

namespace {

// What the shell reports for a process ended by SIGKILL; no exit of the code under test
// uses it.
constexpr UINT killed_code = 137;

} // namespace

void kill_this_process() {
    ::TerminateProcess(::GetCurrentProcess(), killed_code);
    std::abort(); // not reached
}

bool killed(int exit_status) {
    return static_cast<UINT>(exit_status) == killed_code;
}

} // namespace test_support
