/*
 * Writes a command's rows to its output file. .txt gets bare site addresses through a staged file
 * committed at the end; the other formats go through the results exporters, with per-row check
 * columns when checks are given. Every branch gives an empty string on success or the failure
 * reason in UTF-8.
 */
#include "app/command/command_output.h"

#include "platform/staged_file.h"
#include "results/checked_export.h"
#include "results/domain_keys.h"
#include "results/export_rows.h"
#include "run/check_run.h"
#include "text/code_page.h"

namespace app::command {

namespace {

// The reason of a failed write (GBK, or the system's words) as the command prints it.
std::string failure_text(const std::string& gbk_reason) {
    // An empty reason still yields a message, because callers read an empty result as success.
    return gbk_reason.empty() ? std::string("写入失败") : text::ansi_to_utf8(gbk_reason);
}

} // namespace

std::string write_output(const std::vector<results::ResultRow>& rows, OutputFormat format, const std::string& gbk_path,
                         const std::vector<const site_check::SiteCheck*>* checks) {
    if (format == OutputFormat::txt) {
        std::string text;
        for (const results::ResultRow& row : rows) {
            // Each address is followed by CR LF, the last one too, so rows "a" and "b" give
            // "a\r\nb\r\n".
            text += row.site_url;
            text += "\r\n";
        }
        platform::StagedFile file(gbk_path);
        file.write(text);
        if (file.ok() && file.commit())
            return {};
        return failure_text(file.error());
    }
    const results::ExportFormat exported = format == OutputFormat::csv    ? results::ExportFormat::csv_utf8
                                           : format == OutputFormat::xlsx ? results::ExportFormat::xlsx
                                                                          : results::ExportFormat::json_lines;
    const results::DomainKeys keys;
    if (checks) {
        // The texts of each row's check, found by the row's place.
        std::vector<results::CheckCells> cells(rows.size());
        // Rows past the end of `checks`, or whose entry is null, keep a default-constructed
        // CheckCells.
        for (std::size_t i = 0; i < rows.size() && i < checks->size(); ++i)
            if ((*checks)[i])
                cells[i] = run::check_cells(*(*checks)[i]);
        const results::ExportOutcome outcome = results::export_checked_rows(
            rows, [&](const results::ResultRow& row) { return &cells[static_cast<std::size_t>(&row - rows.data())]; },
            exported, gbk_path, keys);
        return outcome.written ? std::string() : failure_text(outcome.error);
    }
    const results::ExportOutcome outcome = results::export_rows(rows, exported, gbk_path, keys);
    if (outcome.written)
        return {};
    return failure_text(outcome.error);
}

} // namespace app::command
