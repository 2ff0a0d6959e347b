#include "app/command/command_output.h"

#include "platform/staged_file.h"
#include "results/domain_keys.h"
#include "results/export_rows.h"

namespace app::command {

std::string write_output(const std::vector<results::ResultRow>& rows, OutputFormat format,
                         const std::string& gbk_path) {
    if (format == OutputFormat::txt) {
        std::string text;
        for (const results::ResultRow& row : rows) {
            text += row.site_url;
            text += "\r\n";
        }
        platform::StagedFile file(gbk_path);
        file.write(text);
        if (file.ok() && file.commit())
            return {};
        return file.error().empty() ? std::string("write failed") : file.error();
    }
    const results::ExportFormat exported = format == OutputFormat::csv    ? results::ExportFormat::csv_utf8
                                           : format == OutputFormat::xlsx ? results::ExportFormat::xlsx
                                                                          : results::ExportFormat::json_lines;
    const results::DomainKeys keys;
    const results::ExportOutcome outcome = results::export_rows(rows, exported, gbk_path, keys);
    if (outcome.written)
        return {};
    return outcome.error.empty() ? std::string("write failed") : outcome.error;
}

} // namespace app::command
