#include "app/command/command_output.h"

#include <array>

#include "platform/staged_file.h"
#include "results/domain_keys.h"
#include "results/export_rows.h"
#include "results/export_stream.h"
#include "text/code_page.h"

namespace app::command {

namespace {

// The reason of a failed write (GBK, or the system's words) as the command prints it.
std::string failure_text(const std::string& gbk_reason) {
    return gbk_reason.empty() ? std::string("写入失败") : text::ansi_to_utf8(gbk_reason);
}

} // namespace

std::string write_output(const std::vector<results::ResultRow>& rows, OutputFormat format, const std::string& gbk_path,
                         const std::vector<const site_check::SiteCheck*>* checks) {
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
        return failure_text(file.error());
    }
    const results::ExportFormat exported = format == OutputFormat::csv    ? results::ExportFormat::csv_utf8
                                           : format == OutputFormat::xlsx ? results::ExportFormat::xlsx
                                                                          : results::ExportFormat::json_lines;
    const results::DomainKeys keys;
    if (checks) {
        results::ExportStream stream(exported, gbk_path,
                                     {text::utf8_to_ansi("状态"), text::utf8_to_ansi("网站标题"),
                                      text::utf8_to_ansi("建站程序"), text::utf8_to_ansi("备案号")});
        std::string host;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const site_check::SiteCheck* check = i < checks->size() ? (*checks)[i] : nullptr;
            const std::array<std::string, 4> texts =
                check ? std::array<std::string, 4>{text::utf8_to_ansi(check->status), text::utf8_to_ansi(check->title),
                                                   text::utf8_to_ansi(check->program), text::utf8_to_ansi(check->icp)}
                      : std::array<std::string, 4>{};
            std::array<results::Cell, 4> cells{};
            for (std::size_t c = 0; c < cells.size(); ++c)
                cells[c] = {.kind = results::CellKind::text, .text = texts[c]};
            if (!stream.add(rows[i], keys.domain_key(rows[i].site_url, host), cells))
                break;
        }
        const results::ExportOutcome outcome = stream.finish();
        return outcome.written ? std::string() : failure_text(outcome.error);
    }
    const results::ExportOutcome outcome = results::export_rows(rows, exported, gbk_path, keys);
    if (outcome.written)
        return {};
    return failure_text(outcome.error);
}

} // namespace app::command
