#pragma once

// What the main window and its runs are pointed at. The program uses the addresses it
// was built with; tests hand in loopback ones.

#include <functional>
#include <map>
#include <string>

#include "harvest/run_context.h"
#include "keywords/expansion_job.h"

namespace app {

struct AppConfig {
    std::string version_url;   // published version text
    std::string home_url;      // maker's home page (GBK)
    std::string subscribe_url; // mailing-list subscription page (GBK)
    // Where the engines' result pages are, the program folder (exclusion, rules, journal
    // and result files) and the waits of a run.
    harvest::RunContext run;
    // False when the data folder could not be created: the files cannot be written.
    bool program_dir_usable = true;
    // The pace of the long-tail box's commands.
    keywords::ExpansionPace expansion_pace;
    // The engines' suggestion services by short name ("scheme://host[:port]"), where they
    // are not at the built-in address.
    std::map<std::string, std::string, std::less<>> suggest_services{};
};

// The addresses of the build and the program folder: the executable's own when it is a
// writable portable copy, else the user's data folder. Needs set_application_identity.
AppConfig default_app_config();

} // namespace app
