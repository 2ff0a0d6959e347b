#pragma once

// The options of `siteharvest check`, read from its arguments (UTF-8, those after "check").

#include <optional>
#include <string>
#include <vector>

#include "app/command/harvest_options.h"

namespace app::command {

struct CheckOptions {
    std::string input; // UTF-8 name: one address a line, or a CSV or JSON Lines export
    std::string out;   // UTF-8 name
    OutputFormat format = OutputFormat::txt;
    int concurrency = 32;
    bool recheck = false; // fetch again the sites checked in the last days
    bool help = false;
};

// The options, or nothing with `error` saying what is wrong (UTF-8, Chinese).
std::optional<CheckOptions> read_check_options(const std::vector<std::string>& arguments, std::string& error);

// The usage text of `siteharvest check --help` (UTF-8).
std::string check_usage();

} // namespace app::command
