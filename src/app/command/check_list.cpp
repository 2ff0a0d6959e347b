/*
 * Reads the address list for the check command and writes its answers. The input loses a UTF-8 BOM
 * and is converted to UTF-8 when it is not valid UTF-8 already. The extension then picks the
 * reader: CSV takes the 网址 column named in the header row, JSON Lines takes the 网址 field of each
 * line, and anything else takes one address per line. write_checks builds a nine-column text table
 * from the checks and passes it either to a staged plain-text write or to the table exporter.
 */
#include "app/command/check_list.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "history/history_export.h"
#include "page_reader/page_text.h"
#include "platform/staged_file.h"
#include "results/table_export.h"
#include "text/code_page.h"

namespace app::command {

namespace {

// The header cell that marks the address column, compared after trimming.
constexpr std::string_view ADDRESS_COLUMN = "网址";

// Qt does the comparison, with `name` decoded as UTF-8, so ".CSV" and ".Csv" both match ".csv".
bool ends_with_ignore_case(std::string_view name, const char* suffix) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Splits on LF and drops one CR before it; a final newline adds no empty line. Example: "a\r\nb\n"
// gives {"a","b"}, and empty input gives no lines.
std::vector<std::string> lines_of(const std::string& utf8) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < utf8.size()) {
        std::size_t end = utf8.find('\n', from);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

// The fields of the CSV records in `utf8` (RFC 4180: quoted fields may hold commas,
// doubled quotes and line breaks).
std::vector<std::vector<std::string>> csv_records(const std::string& utf8) {
    // The list starts with one empty record so that the first field has somewhere to go.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote and both characters are used up.
            if (c == '"' && i + 1 < utf8.size() && utf8[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            records.back().push_back(std::move(field));
            field.clear();
            records.emplace_back();
        } else {
            field += c;
        }
    }
    // The last record is kept only if it has content, which drops the empty record a final line
    // break leaves behind. For example, "a,b\n" gives {{"a","b"}}, and empty input gives no
    // records.
    if (!field.empty() || !records.back().empty())
        records.back().push_back(std::move(field));
    else
        records.pop_back();
    return records;
}

// Only spaces and tabs are trimmed, from both ends; text that is all blanks becomes empty.
std::string trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<std::vector<std::string>> check_addresses(std::string_view bytes, std::string_view name) {
    // UTF-8 with or without BOM, or GBK, as 保存 and 导出 write them.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Valid UTF-8 is kept as it is; any other bytes are treated as the ANSI code page and
    // converted by text::ansi_to_utf8.
    const std::string utf8 = page_reader::is_valid_utf8(bytes) ? std::string(bytes) : text::ansi_to_utf8(bytes);
    std::vector<std::string> addresses;
    if (ends_with_ignore_case(name, ".csv")) {
        const auto records = csv_records(utf8);
        // An empty CSV gives an empty list, not nothing, so the caller reports an empty file
        // instead of a missing column.
        if (records.empty())
            return addresses;
        std::size_t column = 0;
        // The first header cell equal to 网址 after trimming wins when there are several.
        while (column < records[0].size() && trimmed(records[0][column]) != ADDRESS_COLUMN)
            ++column;
        if (column == records[0].size())
            return std::nullopt;
        // Rows too short to reach the column, and rows whose cell is blank, are skipped; values
        // are trimmed.
        for (std::size_t i = 1; i < records.size(); ++i)
            if (column < records[i].size() && !trimmed(records[i][column]).empty())
                addresses.push_back(trimmed(records[i][column]));
        return addresses;
    }
    const bool json_lines = ends_with_ignore_case(name, ".jsonl");
    for (const std::string& line : lines_of(utf8)) {
        std::string address = trimmed(line);
        if (address.empty())
            continue;
        if (json_lines) {
            // A line that is not a JSON object, or has no string 网址, yields an empty value through
            // Qt's null document and undefined value, so it is skipped instead of failing the
            // file.
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(address));
            address = trimmed(document.object().value(QStringLiteral("网址")).toString().toStdString());
            if (address.empty())
                continue;
        }
        addresses.push_back(std::move(address));
    }
    return addresses;
}

std::string write_checks(const std::vector<const site_check::SiteCheck*>& checks, OutputFormat format,
                         const std::string& gbk_path) {
    results::TextTable table;
    table.headers = {"网址", "状态", "最终网址", "网站标题", "建站程序", "备案号", "响应毫秒", "检测时间", "公安备案号"};
    // Only 响应毫秒 is marked as a number column, one flag for each of the nine headers.
    table.number_columns = {false, false, false, false, false, false, true, false, false};
    table.rows.reserve(checks.size());
    for (const site_check::SiteCheck* check : checks)
        table.rows.push_back({check->address, check->status, check->final_url, check->title, check->program,
                              check->icp, check->response_ms < 0 ? std::string() : std::to_string(check->response_ms),
                              history::utc_text(check->checked_at_ms), check->police});
    // Plain text goes through a StagedFile and is committed only if the write left it ok. The
    // error text is converted from ANSI to UTF-8, and 写入失败 is used when there is none.
    if (format == OutputFormat::txt) {
        platform::StagedFile file(gbk_path);
        file.write(results::table_text(table));
        if (file.ok() && file.commit())
            return {};
        return file.error().empty() ? "写入失败" : text::ansi_to_utf8(file.error());
    }
    // txt was handled above, so csv maps to UTF-8 CSV, xlsx to xlsx, and anything else to JSON
    // Lines.
    const results::ExportFormat exported = format == OutputFormat::csv    ? results::ExportFormat::csv_utf8
                                           : format == OutputFormat::xlsx ? results::ExportFormat::xlsx
                                                                          : results::ExportFormat::json_lines;
    const results::ExportOutcome outcome = results::export_table(table, exported, gbk_path);
    if (outcome.written)
        return {};
    return outcome.error.empty() ? "写入失败" : text::ansi_to_utf8(outcome.error);
}

} // namespace app::command
