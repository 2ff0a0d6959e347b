#include "platform/memory_trim.h"

#include <windows.h>

namespace platform {

void trim_working_set() {
    // (SIZE_T)-1 twice: the system takes out as many pages as it can.
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

} // namespace platform
