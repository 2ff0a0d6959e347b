#pragma once

// The result list as the harvester of one keyword sees it.

#include "results/result_row.h"

namespace harvest {

// The owner carries each call out on the UI thread and returns when it is done.
class ResultList {
public:
    virtual ~ResultList() = default;
    // Adds one row in one step: the owner numbers it (the harvester leaves index_text
    // empty), updates result_count, the progress bar and the running status text.
    virtual void add_row(const results::ResultRow& row) = 0;
};

} // namespace harvest
