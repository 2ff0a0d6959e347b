#pragma once

// The text form of the unsaved-rows journal: one row per line, ended by LF, fields
// separated by TAB in the order index text, address, title, keyword, page, rank, rule,
// full address. Texts keep their GBK bytes; a backslash, TAB, CR or LF inside a text is
// written as \\, \t, \r or \n, byte by byte, so any bytes come back as they were (these
// four bytes never occur inside a GBK character except the backslash, which is escaped
// alone and so also survives as a trail byte).

#include <string>
#include <string_view>
#include <vector>

#include "results/result_row.h"

namespace results {

// One journal line for the row, LF included.
std::string journal_line(const ResultRow& row);

// The whole journal of these rows: their lines in order.
std::string journal_text(const std::vector<ResultRow>& rows);

struct JournalContents {
    std::vector<ResultRow> rows;
    // False when something besides whole, well-formed lines was found (a line cut by a
    // crash, a damaged line): the file is worth rewriting from the rows.
    bool whole = true;
};

// Every whole, well-formed line of the journal, in order. A last line without its LF
// was cut off while written and is left out; a damaged line is skipped alone.
JournalContents read_journal(std::string_view bytes);

} // namespace results
