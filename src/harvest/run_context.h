#pragma once

// What every run of the program is pointed at, passed as one value: where the engines
// are, the program folder and the waits.

#include <functional>
#include <map>
#include <string>

#include "harvest/run_settings.h"

namespace harvest {

struct RunContext {
    std::string program_dir{}; // GBK path of the program folder (exclusion and rules files)
    RunSettings settings = {};
    // The engines' result pages by short name ("scheme://host[:port]"), where they are not
    // at the built-in address.
    std::map<std::string, std::string, std::less<>> engine_services{};
};

} // namespace harvest
