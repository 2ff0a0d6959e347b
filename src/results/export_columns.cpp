/*
 * Fills the single table of export columns. Each entry pairs a header text, a flag for the result
 * list's own columns, and a function that reads the column's cell from a row. Text cells view the
 * row's strings, so a cell is valid only while its row is.
 */
#include "results/export_columns.h"

#include "results/results_texts.h"

namespace results {

namespace {

namespace texts = results_texts;

Cell index_cell(const ResultRow& row, std::string_view) {
    return {CellKind::index, row.index_text};
}
Cell site_cell(const ResultRow& row, std::string_view) {
    return {CellKind::text, row.site_url};
}
Cell title_cell(const ResultRow& row, std::string_view) {
    return {CellKind::text, row.title};
}
Cell keyword_cell(const ResultRow& row, std::string_view) {
    return {CellKind::text, row.keyword};
}
Cell page_cell(const ResultRow& row, std::string_view) {
    return {CellKind::count, {}, row.page};
}
Cell rank_cell(const ResultRow& row, std::string_view) {
    return {CellKind::count, {}, row.rank};
}
Cell link_cell(const ResultRow& row, std::string_view) {
    return {CellKind::text, row.full_url};
}
// The row does not hold its domain, so the caller passes the key in.
Cell domain_cell(const ResultRow&, std::string_view domain_utf8) {
    return {CellKind::domain, domain_utf8};
}
Cell engine_cell(const ResultRow& row, std::string_view) {
    // A row without an engine name shows the default engine's name.
    return {CellKind::text, row.engine.empty() ? std::string_view(texts::default_engine_name()) : row.engine};
}

} // namespace

// The order of entries is the order columns are written in every format. The first three are the
// ones append_whole_row copies.
const std::array<ExportColumn, 9> export_columns = {{
    {texts::column_index, true, index_cell},
    {texts::column_site, true, site_cell},
    {texts::column_title, true, title_cell},
    {texts::column_keyword, false, keyword_cell},
    {texts::column_page, false, page_cell},
    {texts::column_rank, false, rank_cell},
    {texts::column_link, false, link_cell},
    {texts::column_domain, false, domain_cell},
    {texts::column_engine, false, engine_cell},
}};

} // namespace results
