/*
 * Runs `siteharvest harvest` from start to end. It first validates the custom engines, the
 * options, the keyword file and the rules, returning EXIT_USAGE before any file is made. It then
 * opens the log and the .part rows file, runs the HarvestSession event loop and optionally checks
 * every harvested site. Last, it writes the output file and deletes the .part. Write problems give
 * EXIT_OUTPUT, and a stop still writes the rows gathered so far.
 */
#include "app/command/harvest_command.h"

#include <fstream>
#include <memory>
#include <optional>

#include "app/command/check_session.h"
#include "app/command/command_history.h"
#include "app/command/command_output.h"
#include "app/command/command_rows.h"
#include "app/command/harvest_options.h"
#include "app/command/harvest_session.h"
#include "app/command/progress_lines.h"
#include "app/services/search_rules.h"
#include "app/startup/custom_engine_notice.h"
#include "app/startup/exit_codes.h"
#include "app/window/run_report_text.h"
#include "history/site_history.h"
#include "platform/file_io.h"
#include "platform/native_file.h"
#include "results/program_files.h"
#include "text/code_page.h"
#include "text/gbk.h"
#include "text/text_file.h"

namespace app::command {

namespace {

// The keyword file's lines (GBK), blank ones dropped; nothing when it cannot be read.
std::optional<std::vector<std::string>> keyword_lines(const std::string& utf8_path) {
    // The UTF-8 name is turned into the native path form for reading; when no bytes come back the
    // caller reports a usage error.
    const std::optional<std::string> bytes = platform::read_file(platform::from_native_path(utf8_path));
    if (!bytes)
        return std::nullopt;
    std::vector<std::string> lines;
    // The bytes are turned into GBK text with CR LF line ends before splitting, so every line end
    // form splits alike.
    for (std::string line : text::split(text::with_crlf_line_ends(text::text_file_to_gbk(*bytes)), "\r\n")) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        // Spaces and tabs are trimmed from both ends, so "  foo bar\t" becomes "foo bar"; blank
        // lines were skipped above, so find_last_not_of cannot give npos here.
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Joins with CR LF between lines and none after, the form HarvestPlan keeps: {"a","b"} gives
// "a\r\nb".
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}

} // namespace

int harvest_command(const std::vector<std::string>& arguments, const AppConfig& config, const CommandIo& io) {
    // The engines the user added can be chosen by name; a line naming none is bad input.
    const std::string engine_problems = add_custom_engines(config.run.program_dir);
    if (!engine_problems.empty()) {
        io.err << engine_problems << std::flush;
        return EXIT_USAGE;
    }
    std::string error;
    const std::optional<HarvestOptions> read = read_harvest_options(arguments, error);
    if (!read) {
        io.err << "siteharvest harvest：" << error << "\n请用 siteharvest harvest --help 查看用法\n" << std::flush;
        return EXIT_USAGE;
    }
    const HarvestOptions& options = *read;
    if (options.help) {
        io.out << harvest_usage() << std::flush;
        return EXIT_DONE;
    }
    const std::optional<std::vector<std::string>> keywords = keyword_lines(options.input);
    if (!keywords) {
        io.err << "siteharvest harvest：无法读取关键词文件：" << options.input << '\n' << std::flush;
        return EXIT_USAGE;
    }
    if (keywords->empty()) {
        io.err << "siteharvest harvest：关键词文件是空的：" << options.input << '\n' << std::flush;
        return EXIT_USAGE;
    }

    // The rules file, read as Search reads it: a line that is no rule stops here.
    harvest::RulesFile rules = harvest::read_rules_file(config.run.program_dir);
    if (rules.problem) {
        io.err << "siteharvest harvest："
               << text::ansi_to_utf8(rule_problem_text(harvest::rules_file_path(config.run.program_dir), *rules.problem)) << '\n'
               << std::flush;
        return EXIT_USAGE;
    }

    std::ofstream log;
    if (!options.log.empty()) {
        // Append mode, so repeated runs add to the same log instead of replacing it.
        log.open(platform::native_file::fs_path(options.log), std::ios::app | std::ios::binary);
        if (!log) {
            io.err << "siteharvest harvest：无法写入日志文件：" << options.log << '\n' << std::flush;
            return EXIT_OUTPUT;
        }
    }
    const std::string out_path = platform::from_native_path(options.out);
    // The .part file is created or emptied here, before the session starts, so each row listed
    // goes to disk as it arrives.
    CommandRows rows(out_path + ".part");
    if (!rows.ok()) {
        io.err << "siteharvest harvest：无法在输出文件旁写入：" << options.out << ".part\n" << std::flush;
        return EXIT_OUTPUT;
    }
    ProgressLines lines(io.out, io.terminal, log.is_open() ? &log : nullptr);
    lines.say("采到的网址随时写入 " + options.out + ".part，结束时写成 " + options.out);

    HarvestSession session(config,
                           {.keywords = joined(*keywords),
                            .main_keywords = options.main_keywords,
                            .letters = options.letters,
                            .more = options.more,
                            .pages = options.pages,
                            .engines = options.engines,
                            .only_new = options.only_new,
                            .rules = std::make_shared<const harvest::UserRules>(std::move(rules.rules))},
                           rows, lines, io.stop_requested);
    // Blocks in the event loop until the session ends, with EXIT_DONE, EXIT_STOPPED or
    // EXIT_BLOCKED.
    int code = session.run();
    std::shared_ptr<history::SiteHistory> history = session.history();
    if (history)
        history->flush();
    const std::optional<harvest::RunReport>& last_report = session.last_report();
    if (last_report) {
        const SuggestionTally no_suggestions;
        lines.say(text::ansi_to_utf8(report_line(&*last_report, no_suggestions, std::nullopt)));
    }
    if (code == EXIT_BLOCKED)
        lines.say("所有搜索引擎在最长等待之后仍要求验证，提前结束");
    if (code == EXIT_STOPPED)
        lines.say("已停止");
    // --check: what each harvested site is, before the output is written; a stop ends the
    // check and writes the rows with the answers so far.
    std::optional<CheckOutcome> checked;
    std::vector<const site_check::SiteCheck*> row_checks;
    // The check is skipped after a stop or when nothing was harvested; a blocked run is still
    // checked.
    if (options.check && code != EXIT_STOPPED && !rows.rows().empty()) {
        std::vector<std::string> addresses;
        addresses.reserve(rows.rows().size());
        for (const results::ResultRow& row : rows.rows())
            addresses.push_back(text::ansi_to_utf8(row.site_url));
        // The session opens the history only when its run starts, so it is opened here if the
        // session left none.
        if (!history)
            history = open_command_history(config.run.program_dir, [&](const std::string& line) { lines.say(line); });
        lines.say("检测采到的 " + std::to_string(addresses.size()) + " 个网站");
        checked = run_check_session(addresses, {}, history, false, io);
        if (history)
            history->flush();
        // Addresses were built in row order and the checks come back by address, so entry i
        // belongs to row i, null where the stop came first. The pointers point into `checked`,
        // which outlives write_output.
        for (const auto& check : checked->checks)
            row_checks.push_back(check ? &*check : nullptr);
        // A stop during the check turns the code into EXIT_STOPPED even when the harvest itself
        // finished.
        if (checked->stopped)
            code = EXIT_STOPPED;
    }
    const std::string failure = write_output(rows.rows(), options.format, out_path, checked ? &row_checks : nullptr);
    if (!failure.empty()) {
        // The .part file is kept on failure, as it then holds the rows the output could not.
        lines.say("无法写入输出文件 " + options.out + "：" + failure + "；采到的网址留在 " + options.out + ".part");
        return EXIT_OUTPUT;
    }
    // Deleted only once the output holds every row.
    rows.remove_file();
    lines.say("已写入 " + options.out + "：" + std::to_string(rows.rows().size()) + " 个网址");
    return code;
}

} // namespace app::command
