#pragma once

// Export of rows some of which a site check has described: the export's columns, then
// the check's (empty for a row not checked).

#include <functional>
#include <string_view>
#include <vector>

#include "results/check_columns.h"
#include "results/domain_keys.h"
#include "results/export_rows.h"

namespace results {

// The check of a row, or null when it has none.
using CheckOf = std::function<const CheckCells*(const ResultRow& row)>;

ExportOutcome export_checked_rows(const std::vector<ResultRow>& rows, const CheckOf& check_of, ExportFormat format,
                                  std::string_view gbk_target, const DomainKeys& keys,
                                  const ExportProgress& progress = {});

} // namespace results
