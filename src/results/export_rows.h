#pragma once

// Export of the result list to a file in one of the export formats. The file is
// written under a temporary name beside the target and takes the target's name only
// when complete: a failed or cancelled export leaves any earlier file as it was.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "results/domain_keys.h"
#include "results/export_formats.h"
#include "results/result_row.h"

namespace results {

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;
    std::string error; // the reason of a failure, as the system gives it
};

// Told the number of rows written so far, every few thousand rows; false cancels.
using ExportProgress = std::function<bool(std::size_t rows_done)>;

ExportOutcome export_rows(const std::vector<ResultRow>& rows, ExportFormat format, std::string_view gbk_target,
                          const DomainKeys& keys, const ExportProgress& progress = {});

} // namespace results
