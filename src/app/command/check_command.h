#pragma once

// `siteharvest check`: the site check without a window. The sites come from a file, the
// answers go to an output file written whole at the end (also after a stop, with the
// answers so far). A site checked in the last 7 days is answered from the program folder's
// history unless --recheck asks again; every site fetched keeps its check there.

#include <string>
#include <vector>

#include "app/command/harvest_command.h"

namespace app::command {

// Runs the command with its arguments (after "check", UTF-8) against the program folder of
// `config`, and gives the exit code.
int check_command(const std::vector<std::string>& arguments, const AppConfig& config, const CommandIo& io);

} // namespace app::command
