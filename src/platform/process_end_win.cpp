/*
 * Flushes the standard streams, then ends the whole process at once, skipping every library's
 * teardown.
 */
#include "platform/process_end.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace platform {

int end_process(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code; // not reached
}

} // namespace platform
