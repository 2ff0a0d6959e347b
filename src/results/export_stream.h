#pragma once

// An export written row by row, for rows that come one at a time rather than as a list
// (the history's): the formats and columns of export_rows, then extra columns. Written
// under a temporary name beside the target, which it takes only at finish().

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "results/export_formats.h"
#include "results/export_rows.h"
#include "results/result_row.h"

namespace results {

class ExportStream {
public:
    // `extra_headers`: GBK names of the extra columns.
    ExportStream(ExportFormat format, std::string_view gbk_target, std::vector<std::string> extra_headers);
    ~ExportStream(); // without finish(): the target stays as it was
    ExportStream(const ExportStream&) = delete;
    ExportStream& operator=(const ExportStream&) = delete;

    // One row; `extra` has one cell per extra header. False once writing has failed.
    bool add(const ResultRow& row, std::string_view domain_utf8, std::span<const Cell> extra);
    // Writes what is left and takes the target's name.
    ExportOutcome finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace results
