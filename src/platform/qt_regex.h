#pragma once

// Qt's QRegularExpression keeps the stack of PCRE2's JIT in a thread_local. Built with
// MinGW, a thread's storage is freed before the destructors of its thread_locals run:
// under Wine the JIT stack's destructor then crashed a thread that had matched (a site
// check's), or left the process hanging in libstdc++'s teardown or a later thread
// waiting for ever. Without the JIT, Qt never touches that thread_local.

namespace platform {

// Before Qt compiles its first pattern: on Windows, Qt's patterns are matched without
// the JIT from then on (our own PCRE2 patterns keep theirs). Nothing elsewhere. Any thread;
// once is enough.
void keep_qt_regex_off_jit();

} // namespace platform
