#include "platform/console.h"

#include <windows.h>

#include <cstdio>

namespace platform {

void attach_console_output() {
    // Output already redirected to a file or pipe goes there as it is.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    SetConsoleOutputCP(CP_UTF8); // the texts are UTF-8
    std::FILE* ignored = nullptr;
    (void)freopen_s(&ignored, "CONOUT$", "w", stdout);
}

} // namespace platform
