#pragma once

// The result list as the harvester of one keyword sees it.

#include "results/result_row.h"

namespace harvest {

// The owner hands each call to the UI thread, in order, and returns at once: a row is on
// its way to the list before the harvester's pause after it starts.
class ResultList {
public:
    virtual ~ResultList() = default;
    // Adds one row in one step: the owner numbers it (the harvester leaves index_text
    // empty), updates result_count, the progress bar and the running status text.
    virtual void add_row(const results::ResultRow& row) = 0;
};

} // namespace harvest
