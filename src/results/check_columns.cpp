/*
 * Builds the check columns' headers, the text of each column by index, and export cells that view
 * those texts; all three keep the order status, title, program, ICP.
 */
#include "results/check_columns.h"

#include "results/results_texts.h"

namespace results {

std::vector<std::string> check_headers() {
    return {results_texts::column_status(), results_texts::column_site_title(), results_texts::column_program(),
            results_texts::column_icp()};
}

const std::string& check_text(const CheckCells& check, std::size_t column) {
    switch (column) {
    case 0:
        return check.status;
    case 1:
        return check.title;
    case 2:
        return check.program;
    // Any index past 2 gives the ICP text, so 3 and anything larger land here.
    default:
        return check.icp;
    }
}

std::array<Cell, CHECK_COLUMN_COUNT> check_export_cells(const CheckCells* check) {
    std::array<Cell, CHECK_COLUMN_COUNT> cells{};
    for (std::size_t c = 0; c < cells.size(); ++c)
        cells[c] = {.kind = CellKind::text, .text = check ? std::string_view(check_text(*check, c)) : std::string_view()};
    return cells;
}

} // namespace results
