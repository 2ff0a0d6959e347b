#pragma once

// Deduplication by site and by domain: the first row of every host, or of every
// registrable domain, stays.

#include <vector>

#include "results/domain_keys.h"
#include "results/result_row.h"

namespace results {

// One flag per row, true for the first row of each host (letters compared without case).
std::vector<bool> rows_to_keep_by_site(const std::vector<ResultRow>& rows, const DomainKeys& keys);
// One flag per row, true for the first row of each registrable domain.
std::vector<bool> rows_to_keep_by_domain(const std::vector<ResultRow>& rows, const DomainKeys& keys);

} // namespace results
