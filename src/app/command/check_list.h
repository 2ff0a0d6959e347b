#pragma once

// The files of `siteharvest check`: the sites read from a list as 保存 writes it (one
// address or host a line) or from an export of 导出 (.csv: the 网址 column; .jsonl: the
// 网址 field), and the answers written as a table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command/harvest_options.h"
#include "site_check/site_checker.h"

namespace app::command {

// The addresses (UTF-8) in the file's bytes; `name` (its extension) says how to read them.
// Nothing when a CSV has no 网址 column.
std::optional<std::vector<std::string>> check_addresses(std::string_view bytes, std::string_view name);

// Writes the answers whose check ran, in the order of `checks`; empty when written, else
// the reason (UTF-8). The columns: 网址, 状态, 最终网址, 网站标题, 建站程序, 备案号,
// 响应毫秒, 检测时间, 公安备案号.
std::string write_checks(const std::vector<const site_check::SiteCheck*>& checks, OutputFormat format,
                         const std::string& gbk_path);

} // namespace app::command
