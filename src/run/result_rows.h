#pragma once

// The result list as runs fill it and closing empties it. It lives on the UI thread;
// Deduplicate and Save may shorten it between two rows of a run.

#include "results/result_row.h"

namespace run {

class ResultRows {
public:
    virtual ~ResultRows() = default;
    virtual int row_count() const = 0;
    // Appends a row at the end; returns its 0-based index.
    virtual int append_row(results::ResultRow row) = 0;
    virtual void clear() = 0;
};

} // namespace run
