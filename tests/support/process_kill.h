#pragma once

// A process killed from outside, for the death tests that check what survives it, one
// implementation per system (process_kill_posix.cpp, process_kill_win.cpp): SIGKILL on
// Debian, TerminateProcess on Windows.

namespace test_support {

// Ends this process at once, as a kill from outside does: no destructor, no exit
// handler, no buffer flushed.
[[noreturn]] void kill_this_process();

// The death-test predicate for a process ended by kill_this_process().
bool killed(int exit_status);

} // namespace test_support
