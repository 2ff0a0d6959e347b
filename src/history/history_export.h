#pragma once

// The history in the export formats of the result list, with three columns more: when
// each site was first and last met (UTC) and how many times.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "history/site_history.h"
#include "results/export_formats.h"
#include "results/export_rows.h"

namespace history {

// "2026-12-13 08:05:09" of a Unix time in milliseconds, UTC.
std::string utc_text(std::int64_t ms);

results::ExportOutcome export_history(SiteHistory& history, results::ExportFormat format, std::string_view gbk_target,
                                      const results::ExportProgress& progress = {});

} // namespace history
