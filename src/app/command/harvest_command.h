#pragma once

// `siteharvest harvest`: a harvest without a window, for scripts and the task scheduler.
// The keywords come from a file, the rows go to an output file; the program folder's
// files (exclusion, rules, history, learnt pace) are used as by the window, but not the
// window's journal of unsaved rows nor its lock.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/startup/app_config.h"
#include "app/startup/exit_codes.h"

namespace app::command {

struct CommandIo {
    std::ostream& out;                      // progress and the report (UTF-8)
    std::ostream& err;                      // what is wrong (UTF-8)
    bool terminal = false;                  // `out` is a terminal: one progress line kept up to date
    std::function<bool()> stop_requested{}; // polled; true ends the run at once
};

// Runs the command with its arguments (after "harvest", UTF-8) against the services and
// program folder of `config`, and gives the exit code. Needs a QCoreApplication.
int harvest_command(const std::vector<std::string>& arguments, const AppConfig& config, const CommandIo& io);

} // namespace app::command
