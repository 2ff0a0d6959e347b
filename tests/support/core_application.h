#pragma once

namespace test_support {

// Creates the program's QCoreApplication on the calling thread unless one exists, so that
// waits which dispatch events find an event loop there, as on the window's thread. Kept
// out of the tests' own files: Qt's headers define `slots`, a name the code uses.
void ensure_core_application();

} // namespace test_support
