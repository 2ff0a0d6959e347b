/*
 * Writes the header, or the export's columns plus any extra cells of one result row, into a
 * libxlsxwriter sheet one cell at a time. Headers and text cells arrive in GBK and are converted
 * to UTF-8 on the way, while domain cells are already UTF-8. Each function stops at the first
 * failing write and returns its error.
 */
#include "results/workbook_rows.h"

#include <charconv>
#include <optional>

#include "results/export_formats.h"

namespace results {

namespace {

std::string utf8_of(std::string_view gbk) {
    std::string out;
    append_utf8(out, gbk);
    return out;
}

// Nine digits at most, so the value always fits an int (999999999 at most); a sign, a space or a
// tenth digit makes the caller write the text as a string instead.
std::optional<int> decimal(std::string_view text) {
    if (text.empty() || text.size() >= 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

lxw_error write_cell(lxw_worksheet* sheet, lxw_row_t at, lxw_col_t column, const Cell& cell) {
    switch (cell.kind) {
    case CellKind::index:
        // A number, so the sheet sorts by it.
        if (const auto number = decimal(cell.text))
            return worksheet_write_number(sheet, at, column, *number, nullptr);
        // An index that is not plain digits, such as "12a", is written as text by the case below.
        [[fallthrough]];
    case CellKind::text:
        if (!cell.text.empty())
            return worksheet_write_string(sheet, at, column, utf8_of(cell.text).c_str(), nullptr);
        break;
    case CellKind::count:
        // A count of zero or less leaves the cell blank.
        if (cell.count > 0)
            return worksheet_write_number(sheet, at, column, cell.count, nullptr);
        break;
    case CellKind::domain:
        // The copy only adds the terminator the library needs; the UTF-8 text itself is unchanged.
        if (!cell.text.empty())
            return worksheet_write_string(sheet, at, column, std::string(cell.text).c_str(), nullptr);
        break;
    }
    return LXW_NO_ERROR;
}

} // namespace

lxw_error write_sheet_header(lxw_worksheet* sheet, std::span<const std::string> extra_headers) {
    lxw_col_t column = 0;
    for (const ExportColumn& exported : export_columns)
        if (const lxw_error error =
                worksheet_write_string(sheet, 0, column++, utf8_of(exported.header()).c_str(), nullptr))
            return error;
    for (const std::string& header : extra_headers)
        if (const lxw_error error = worksheet_write_string(sheet, 0, column++, utf8_of(header).c_str(), nullptr))
            return error;
    return LXW_NO_ERROR;
}

lxw_error write_sheet_row(lxw_worksheet* sheet, lxw_row_t at, const ResultRow& row, std::string_view domain_utf8,
                          std::span<const Cell> extra) {
    lxw_col_t column = 0;
    for (const ExportColumn& exported : export_columns)
        if (const lxw_error error = write_cell(sheet, at, column++, exported.cell(row, domain_utf8)))
            return error;
    for (const Cell& cell : extra)
        if (const lxw_error error = write_cell(sheet, at, column++, cell))
            return error;
    return LXW_NO_ERROR;
}

} // namespace results
