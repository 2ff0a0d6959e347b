#pragma once

// The last step of a program whose work is done: everything it wrote is committed and
// flushed, and every thread of its own has been joined.
//
// On Windows the process then ends at once, without the libraries' own teardown. Under
// Wine (8, the one CI runs) that teardown now and then never finishes: the process's
// last thread stays in libstdc++-6.dll's DLL_PROCESS_DETACH for ever (seen with
// WINEDEBUG=+module), after every other thread had ended, so that a program which had
// done everything right never returned to the shell that waits for it. On Debian the
// program returns from main as usual, so that the sanitizers see its whole end.

namespace platform {

// Flushes the C and C++ standard streams; on Windows ends the process with `code` and
// does not return. Elsewhere returns `code`, for main to return.
int end_process(int code);

} // namespace platform
