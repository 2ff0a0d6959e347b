#pragma once

// Deduplicate's rule: a row goes when its address occurs in the joined addresses of
// the rows kept before it (each followed by CR LF), starting on a character boundary.

#include <string>
#include <vector>

#include "results/result_row.h"

namespace results {

// One flag per row, true for the rows Deduplicate keeps.
std::vector<bool> rows_to_keep(const std::vector<ResultRow>& rows);

} // namespace results
