/*
 * Writes a TextTable as delimited text, JSON lines or a workbook through a staged file that
 * export_table commits only when nothing failed, and also renders it as tab-separated GBK text.
 * Delimited and JSON output are built in memory and written at once, while the workbook library
 * writes straight to the staged file's temporary path. In JSON and workbook output, a number
 * column's cell counts as a number only when it parses whole as an int.
 */
#include "results/table_export.h"

#include <xlsxwriter.h>

#include <charconv>

#include "platform/staged_file.h"
#include "results/results_texts.h"
#include "text/code_page.h"

namespace results {

namespace {

// A column past the end of number_columns is text, so a table may leave number_columns empty.
bool is_number_column(const TextTable& table, std::size_t column) {
    return column < table.number_columns.size() && table.number_columns[column];
}

std::string delimited(const TextTable& table, ExportFormat format) {
    // Only csv_gbk converts each cell from UTF-8; every other delimited format keeps UTF-8 and
    // starts with a three-byte prefix.
    const bool utf8 = format != ExportFormat::csv_gbk;
    std::string out = utf8 ? "\xEF\xBB\xBF" : "";
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += ',';
            append_delimited_field(out, utf8 ? cells[i] : text::utf8_to_ansi(cells[i]), ',');
        }
        out += "\r\n";
    };
    line(table.headers);
    for (const auto& row : table.rows)
        line(row);
    return out;
}

std::string json_lines(const TextTable& table) {
    std::string out;
    for (const auto& row : table.rows) {
        out += '{';
        for (std::size_t i = 0; i < row.size() && i < table.headers.size(); ++i) {
            if (i > 0)
                out += ',';
            append_json_string(out, table.headers[i]);
            out += ':';
            int number = 0;
            const auto [end, error] = std::from_chars(row[i].data(), row[i].data() + row[i].size(), number);
            // Example: in a number column, "42" is written bare, "" as null, and "4.5", "+3" or a
            // value too large for an int as a quoted string. A text column quotes "42" too, and
            // cells past the last header are dropped.
            if (is_number_column(table, i) && !row[i].empty() && error == std::errc() &&
                end == row[i].data() + row[i].size())
                out += row[i];
            else if (is_number_column(table, i) && row[i].empty())
                out += "null";
            else
                append_json_string(out, row[i]);
        }
        out += "}\n";
    }
    return out;
}

void write_workbook(platform::StagedFile& file, const TextTable& table) {
    // The header takes one sheet row, so a table of exactly LXW_ROW_MAX rows is already one too
    // many.
    if (table.rows.size() + 1 > LXW_ROW_MAX) {
        file.fail(text::ansi_to_utf8(results_texts::too_many_rows_for_sheet()));
        return;
    }
    // The staged file's own handle is closed before the workbook library creates the file at its
    // temporary path.
    file.close();
    lxw_workbook_options options{};
    // Constant memory mode needs rows written in increasing order, as the loops below do; zip64
    // lets the file grow past 4 GB.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(file.native_temp_path().c_str(), &options);
    if (!workbook) {
        file.fail("cannot create the workbook");
        return;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = LXW_NO_ERROR;
    // Keeps only the first error: the header loop runs to its end regardless, while the row loop
    // stops at it.
    const auto note = [&](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    for (std::size_t i = 0; i < table.headers.size(); ++i)
        note(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), table.headers[i].c_str(), nullptr));
    for (std::size_t r = 0; r < table.rows.size() && error == LXW_NO_ERROR; ++r) {
        const auto& row = table.rows[r];
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i].empty())
                continue;
            const auto at = static_cast<lxw_row_t>(r + 1);
            const auto column = static_cast<lxw_col_t>(i);
            int number = 0;
            const auto [end, parse_error] = std::from_chars(row[i].data(), row[i].data() + row[i].size(), number);
            if (is_number_column(table, i) && parse_error == std::errc() && end == row[i].data() + row[i].size())
                note(worksheet_write_number(sheet, at, column, number, nullptr));
            else
                note(worksheet_write_string(sheet, at, column, row[i].c_str(), nullptr));
        }
    }
    // Closing writes the workbook out and its error counts too; any error marks the staged file
    // failed, so export_table does not commit it.
    note(workbook_close(workbook));
    if (error != LXW_NO_ERROR)
        file.fail(lxw_strerror(error));
}

} // namespace

std::string table_text(const TextTable& table) {
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += '\t';
            append_delimited_field(out, text::utf8_to_ansi(cells[i]), '\t');
        }
        out += "\r\n";
    };
    line(table.headers);
    for (const auto& row : table.rows)
        line(row);
    return out;
}

ExportOutcome export_table(const TextTable& table, ExportFormat format, std::string_view gbk_target) {
    platform::StagedFile file(gbk_target);
    if (file.ok()) {
        if (format == ExportFormat::xlsx)
            write_workbook(file, table);
        else
            file.write(format == ExportFormat::json_lines ? json_lines(table) : delimited(table, format));
    }
    ExportOutcome outcome;
    outcome.written = file.ok() && file.commit();
    outcome.error = file.error();
    return outcome;
}

} // namespace results
