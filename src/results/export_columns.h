#pragma once

// The columns of an exported row, in order: 序号, 网址, 标题, 关键词, 页码, 排名, 链接,
// 域名, 引擎. Every export format and the clipboard's whole rows walk this one table, so a
// column is named, ordered and read in one place.

#include <array>
#include <string>
#include <string_view>

#include "results/result_row.h"

namespace results {

// What a cell holds, which decides how each format writes it.
enum class CellKind {
    index, // GBK decimal text: a number in a workbook when it reads as one
    text,  // GBK text
    count, // a page or rank: no value when 0 (unknown)
    domain // the row's domain key, UTF-8
};

struct Cell {
    CellKind kind;
    std::string_view text{}; // index, text and domain
    int count = 0;           // count
};

struct ExportColumn {
    const std::string& (*header)(); // GBK
    bool listed;                    // one of the result list's own columns, copied with whole rows
    // The row's cell; `domain_utf8` is the row's domain key, which the row does not hold.
    Cell (*cell)(const ResultRow& row, std::string_view domain_utf8);
};

extern const std::array<ExportColumn, 9> export_columns;

} // namespace results
