#pragma once

#include <string>

#include "results/results_files.h"

namespace app {

// What Save keeps for the life of the window. UI thread only.
struct SessionState {
    std::string saved_text;              // every address saved so far, GBK, CR LF lines
    results::ResultsFiles results_files; // the results files this process wrote
};

} // namespace app
