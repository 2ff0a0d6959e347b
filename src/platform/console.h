#pragma once

namespace platform {

// Makes standard output reach the terminal the program was started from, for --help and
// --version. A Windows GUI program has no console of its own; elsewhere nothing to do.
void attach_console_output();

} // namespace platform
