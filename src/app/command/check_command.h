#pragma once

// `siteharvest check`: the site check without a window. The sites come from a file, the
// answers go to an output file written whole at the end (also after a stop, with the
// answers so far).

#include <string>
#include <vector>

#include "app/command/harvest_command.h"

namespace app::command {

// Runs the command with its arguments (after "check", UTF-8) and gives the exit code.
int check_command(const std::vector<std::string>& arguments, const CommandIo& io);

} // namespace app::command
