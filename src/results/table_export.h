#pragma once

// A table of texts written to a file in one of the export formats, for tables that are not
// the result list (the site check's): the header and every cell UTF-8; in a workbook a
// number column's cells are numbers. Written under a temporary name beside the target,
// which it takes only when complete.

#include <string>
#include <string_view>
#include <vector>

#include "results/export_formats.h"
#include "results/export_rows.h"

namespace results {

struct TextTable {
    std::vector<std::string> headers; // UTF-8
    std::vector<bool> number_columns; // by column; missing: text
    std::vector<std::vector<std::string>> rows; // one cell per header, UTF-8
};

ExportOutcome export_table(const TextTable& table, ExportFormat format, std::string_view gbk_target);

// The table as tab-separated lines in GBK with CR LF, the header first: what a text file
// of the tool holds.
std::string table_text(const TextTable& table);

} // namespace results
