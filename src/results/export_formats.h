#pragma once

// The text forms of an exported row: CSV (RFC 4180, CR LF) in UTF-8 or GBK, JSON Lines
// in UTF-8, and the tab-separated whole row of the clipboard, in GBK. The columns are
// those of export_columns. Row texts are GBK; the domain is UTF-8, as the domain keys
// give it.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "results/export_columns.h"
#include "results/result_row.h"

namespace results {

enum class ExportFormat { xlsx, csv_utf8, csv_gbk, json_lines };

// One field of a delimited line, quoted (its quotes doubled) only when it holds the
// separator, a quote, CR or LF: RFC 4180 with a comma, and what spreadsheets read back
// from a tab-separated paste. The field's bytes may be GBK: none of these is ever the
// trail byte of a GBK character.
void append_delimited_field(std::string& out, std::string_view field, char separator);

// UTF-8 text as a JSON string, quoted and escaped.
void append_json_string(std::string& out, std::string_view utf8);

// GBK text appended as UTF-8.
void append_utf8(std::string& out, std::string_view gbk);

// The last text of each column that needed converting, and what it became in the
// output: the rows of one keyword come one after another, so their keyword is
// converted once. One for each run of rows formatted in order, never shared between
// threads.
struct ConvertedText {
    std::string gbk;
    std::string written;
};
using ConversionMemo = std::array<ConvertedText, std::tuple_size_v<decltype(export_columns)>>;

// `extra_headers` (GBK) and `extra` (text or count cells, one per header) are columns after
// the export's own, for rows that carry more than the list's (the history's dates).
void append_csv_header(std::string& out, bool utf8, std::span<const std::string> extra_headers = {});
void append_csv_row(std::string& out, const ResultRow& row, std::string_view domain_utf8, bool utf8,
                    ConversionMemo& memo, std::span<const Cell> extra = {});
void append_json_line(std::string& out, const ResultRow& row, std::string_view domain_utf8, ConversionMemo& memo,
                      std::span<const std::string> extra_headers = {}, std::span<const Cell> extra = {});
// The result list's own columns, tab-separated, quoted as spreadsheets read them back; CR LF.
void append_whole_row(std::string& out, const ResultRow& row);

} // namespace results
