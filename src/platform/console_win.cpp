#include "platform/console.h"

#include <windows.h>

#include <cstdio>

namespace platform {

void attach_console_output() {
    // Output already redirected to a file or pipe goes there as it is.
    const bool output_free = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN;
    const bool errors_free = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN;
    if (!output_free && !errors_free)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    SetConsoleOutputCP(CP_UTF8); // the texts are UTF-8
    std::FILE* ignored = nullptr;
    if (output_free)
        (void)freopen_s(&ignored, "CONOUT$", "w", stdout);
    if (errors_free)
        (void)freopen_s(&ignored, "CONOUT$", "w", stderr);
}

} // namespace platform
