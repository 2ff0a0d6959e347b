#pragma once

// The output file of a command-line run, written whole at the end under a temporary name
// and then renamed over the target: .txt as 保存 writes it, .csv (UTF-8), .xlsx and .jsonl
// as 导出 writes them.

#include <string>
#include <vector>

#include "app/command/harvest_options.h"
#include "results/result_row.h"

namespace app::command {

// Empty when written, else the reason (UTF-8).
std::string write_output(const std::vector<results::ResultRow>& rows, OutputFormat format, const std::string& gbk_path);

} // namespace app::command
