#pragma once

// What a site check says of a row, as the result list shows it and every export writes it:
// the columns 状态, 网站标题, 建站程序, 备案号 after the row's own.

#include <array>
#include <string>
#include <vector>

#include "results/export_columns.h"

namespace results {

// The check's texts, GBK.
struct CheckCells {
    std::string status;
    std::string title;
    std::string program;
    std::string icp;
    bool reachable = false; // the site answered 200

    bool operator==(const CheckCells&) const = default;
};

inline constexpr std::size_t CHECK_COLUMN_COUNT = 4;

// The GBK headers of the check's columns, in order.
std::vector<std::string> check_headers();

// The export cells of a check; all empty for a row not checked (null). They point into `check`.
std::array<Cell, CHECK_COLUMN_COUNT> check_export_cells(const CheckCells* check);

// The text of the check column `column` (0 to 3).
const std::string& check_text(const CheckCells& check, std::size_t column);

} // namespace results
