#pragma once

// The program's own end, tested from outside: this test program, started again with
// CLOSE_DURING_RUN_CHILD and a folder, runs a window, closes it during a run and ends.

#include <string>

namespace app_test {

inline constexpr const char* CLOSE_DURING_RUN_CHILD = "--close-during-run";

// The child's whole life after its QApplication is made; returns its exit code.
int close_during_run_child(const std::string& program_dir);

} // namespace app_test
