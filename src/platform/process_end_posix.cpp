/*
 * Flushes the standard streams and hands the code back to main.
 */
#include "platform/process_end.h"

#include <cstdio>
#include <iostream>

namespace platform {

int end_process(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    return code;
}

} // namespace platform
