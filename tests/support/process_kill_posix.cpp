/*
 * Raises SIGKILL, which no handler can catch, and lets Google Test's KilledBySignal recognise that
 * end.
 */
#include "support/process_kill.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace test_support {

void kill_this_process() {
    std::raise(SIGKILL);
    // Keeps the function from returning, as [[noreturn]] requires, should raise ever return.
    std::abort(); // not reached
}

bool killed(int exit_status) {
    return testing::KilledBySignal(SIGKILL)(exit_status);
}

} // namespace test_support
