/*
 * Writes each result row with its check cells to an ExportStream, which gives the outcome; a false
 * from add ends the rows early but still finishes the stream.
 */
#include "results/checked_export.h"

#include "results/export_stream.h"

namespace results {

namespace {

constexpr std::size_t rows_per_report = 4096;

} // namespace

ExportOutcome export_checked_rows(const std::vector<ResultRow>& rows, const CheckOf& check_of, ExportFormat format,
                                  std::string_view gbk_target, const DomainKeys& keys,
                                  const ExportProgress& progress) {
    ExportStream stream(format, gbk_target, check_headers());
    std::string host;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto cells = check_export_cells(check_of(rows[i]));
        if (!stream.add(rows[i], keys.domain_key(rows[i].site_url, host), cells))
            break;
        // (i + 1) counts the rows written, so reports come after rows 4096, 8192 and so on; an
        // export of fewer rows never reports.
        if ((i + 1) % rows_per_report == 0 && progress && !progress(i + 1)) {
            ExportOutcome cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
    }
    return stream.finish();
}

} // namespace results
