#pragma once

// The rows of an exported workbook, cell by cell: shared by the export of the list and
// the row-by-row export of the history.

#include <xlsxwriter.h>

#include <span>
#include <string>
#include <string_view>

#include "results/export_columns.h"
#include "results/result_row.h"

namespace results {

// Writes the header row (the export's columns, then `extra_headers`, GBK); the first error.
lxw_error write_sheet_header(lxw_worksheet* sheet, std::span<const std::string> extra_headers = {});
// Writes one row at `at`; the first error.
lxw_error write_sheet_row(lxw_worksheet* sheet, lxw_row_t at, const ResultRow& row, std::string_view domain_utf8,
                          std::span<const Cell> extra = {});

} // namespace results
