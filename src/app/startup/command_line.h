#pragma once

// The program's own arguments: --version and --help, and the commands (--read-page,
// harvest) that answer elsewhere. Qt's own window options reach Qt; anything else is a
// mistake, told with the usage, before any window or display is needed.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/startup/exit_codes.h"

namespace app {

// Prints the version or the usage for a lone --version / --help (-h), or the usage on `err`
// for an unknown option or command, and gives the exit code; nothing when the window or
// another command is to start.
std::optional<int> handle_command_line(const std::vector<std::string>& arguments, std::ostream& out,
                                       std::ostream& err);

} // namespace app
