#include "results/export_rows.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <thread>

#include "platform/staged_file.h"
#include "results/export_columns.h"
#include "results/results_texts.h"
#include "text/code_page.h"

namespace results {

namespace {

constexpr std::size_t rows_per_progress = 4096;

bool report(const ExportProgress& progress, std::size_t done) {
    return !progress || progress(done);
}

// The text of rows [begin, end).
void format_rows(std::string& out, const std::vector<ResultRow>& rows, std::size_t begin, std::size_t end,
                 ExportFormat format, const DomainKeys& keys) {
    std::string host;
    for (std::size_t i = begin; i < end; ++i) {
        const ResultRow& row = rows[i];
        const std::string_view domain = keys.domain_key(row.site_url, host);
        if (format == ExportFormat::json_lines)
            append_json_line(out, row, domain);
        else
            append_csv_row(out, row, domain, format == ExportFormat::csv_utf8);
    }
}

bool write_text_rows(platform::StagedFile& file, const std::vector<ResultRow>& rows, ExportFormat format,
                     const DomainKeys& keys, const ExportProgress& progress) {
    std::string mine;
    if (format == ExportFormat::csv_utf8) {
        mine += "\xEF\xBB\xBF";
        append_csv_header(mine, true);
    } else if (format == ExportFormat::csv_gbk) {
        append_csv_header(mine, false);
    }
    // Rows are formatted in pairs of blocks, the second on a helper thread that ends
    // before the pair is written; the domain lookups cost more than the writing.
    std::string theirs;
    for (std::size_t begin = 0; begin < rows.size(); begin += 2 * rows_per_progress) {
        if (begin > 0 && !report(progress, begin))
            return false;
        const std::size_t middle = std::min(rows.size(), begin + rows_per_progress);
        const std::size_t end = std::min(rows.size(), middle + rows_per_progress);
        theirs.clear();
        std::jthread helper; // joins on every way out
        if (middle < end)
            helper = std::jthread([&] { format_rows(theirs, rows, middle, end, format, keys); });
        format_rows(mine, rows, begin, middle, format, keys);
        const bool written = file.write(mine);
        if (helper.joinable())
            helper.join();
        if (!written || !file.write(theirs))
            return true;
        mine.clear();
    }
    file.write(mine); // the header of an empty list
    return true;
}

std::string utf8_of(std::string_view gbk) {
    std::string out;
    append_utf8(out, gbk);
    return out;
}

std::optional<int> decimal(std::string_view text) {
    if (text.empty() || text.size() >= 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// Writes the workbook over the staged file by name; false when cancelled.
bool write_workbook(platform::StagedFile& file, const std::vector<ResultRow>& rows, const DomainKeys& keys,
                    const ExportProgress& progress) {
    if (rows.size() + 1 > LXW_ROW_MAX) {
        file.fail(text::ansi_to_utf8(results_texts::too_many_rows_for_sheet()));
        return true;
    }
    file.close();
    // Rows are written in order, so the sheet can stream them to disk.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(file.native_temp_path().c_str(), &options);
    if (!workbook) {
        file.fail("cannot create the workbook");
        return true;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = LXW_NO_ERROR;
    const auto note = [&](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    for (std::size_t column = 0; column < export_columns.size(); ++column)
        note(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                    utf8_of(export_columns[column].header()).c_str(), nullptr));
    std::string host;
    for (std::size_t i = 0; i < rows.size() && error == LXW_NO_ERROR; ++i) {
        if (i % rows_per_progress == 0 && i > 0 && !report(progress, i)) {
            lxw_workbook_free(workbook);
            return false;
        }
        const ResultRow& row = rows[i];
        const auto at = static_cast<lxw_row_t>(i + 1);
        const std::string domain(keys.domain_key(row.site_url, host));
        for (std::size_t c = 0; c < export_columns.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            const Cell cell = export_columns[c].cell(row, domain);
            switch (cell.kind) {
            case CellKind::index:
                // A number, so the sheet sorts by it.
                if (const auto number = decimal(cell.text)) {
                    note(worksheet_write_number(sheet, at, column, *number, nullptr));
                    break;
                }
                [[fallthrough]];
            case CellKind::text:
                if (!cell.text.empty())
                    note(worksheet_write_string(sheet, at, column, utf8_of(cell.text).c_str(), nullptr));
                break;
            case CellKind::count:
                if (cell.count > 0)
                    note(worksheet_write_number(sheet, at, column, cell.count, nullptr));
                break;
            case CellKind::domain:
                if (!cell.text.empty())
                    note(worksheet_write_string(sheet, at, column, std::string(cell.text).c_str(), nullptr));
                break;
            }
        }
    }
    note(workbook_close(workbook));
    if (error != LXW_NO_ERROR)
        file.fail(lxw_strerror(error));
    return true;
}

} // namespace

ExportOutcome export_rows(const std::vector<ResultRow>& rows, ExportFormat format, std::string_view gbk_target,
                          const DomainKeys& keys, const ExportProgress& progress) {
    ExportOutcome outcome;
    platform::StagedFile file(gbk_target);
    const bool finished =
        file.ok() && (format == ExportFormat::xlsx ? write_workbook(file, rows, keys, progress)
                                                   : write_text_rows(file, rows, format, keys, progress));
    if (file.ok() && !finished) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.written = file.commit();
    outcome.error = file.error();
    return outcome;
}

} // namespace results
