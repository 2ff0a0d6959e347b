#pragma once

// The program's only arguments: --version and --help. Anything else is left to Qt and
// otherwise ignored, so the window starts as without arguments.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// Prints the version or the usage for a lone --version / --help (-h) and gives the exit
// code; nothing when the window is to start. Runs before any window or display is needed.
std::optional<int> handle_command_line(const std::vector<std::string>& arguments, std::ostream& out);

} // namespace app
