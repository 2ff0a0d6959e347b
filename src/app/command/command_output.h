#pragma once

// The output file of a command-line run, written whole at the end under a temporary name
// and then renamed over the target: .txt as 保存 writes it, .csv (UTF-8), .xlsx and .jsonl
// as 导出 writes them.

#include <string>
#include <vector>

#include "app/command/harvest_options.h"
#include "results/result_row.h"
#include "site_check/site_checker.h"

namespace app::command {

// Empty when written, else the reason (UTF-8). `checks`, when given, holds each row's
// site check (none where it was not made), written as four columns after the export's
// own (状态, 网站标题, 建站程序, 备案号) in every format but .txt.
std::string write_output(const std::vector<results::ResultRow>& rows, OutputFormat format, const std::string& gbk_path,
                         const std::vector<const site_check::SiteCheck*>* checks = nullptr);

} // namespace app::command
