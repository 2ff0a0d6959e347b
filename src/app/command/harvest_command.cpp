#include "app/command/harvest_command.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <cmath>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>

#include "app/command/check_session.h"
#include "app/command/command_history.h"
#include "app/command/command_output.h"
#include "app/command/command_rows.h"
#include "app/command/harvest_options.h"
#include "app/command/progress_lines.h"
#include "app/services/search_rules.h"
#include "app/startup/custom_engine_notice.h"
#include "app/services/suggestion_services.h"
#include "app/window/run_report_text.h"
#include "history/site_history.h"
#include "keywords/expand_keywords.h"
#include "keywords/expansion_job.h"
#include "keywords/expansion_queries.h"
#include "platform/file_io.h"
#include "platform/native_file.h"
#include "results/program_files.h"
#include "run/run_controller.h"
#include "text/code_page.h"
#include "text/gbk.h"
#include "text/text_file.h"

namespace app::command {

namespace {

constexpr auto poll_interval = std::chrono::milliseconds(100);

// The keyword file's lines (GBK), blank ones dropped; nothing when it cannot be read.
std::optional<std::vector<std::string>> keyword_lines(const std::string& utf8_path) {
    const std::optional<std::string> bytes = platform::read_file(platform::from_native_path(utf8_path));
    if (!bytes)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line : text::split(text::with_crlf_line_ends(text::text_file_to_gbk(*bytes)), "\r\n")) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}

// The number of blocked pages in a row after which an engine has waited its longest
// back-off and was still refused.
int blocked_beyond_longest(const harvest::RunSettings& settings) {
    int doublings = 0;
    for (harvest::Millis wait = settings.first_back_off; wait < settings.longest_back_off; wait *= 2)
        ++doublings;
    return doublings + 2;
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
        log.open(platform::native_file::fs_path(options.log), std::ios::app | std::ios::binary);
        if (!log) {
            io.err << "siteharvest harvest：无法写入日志文件：" << options.log << '\n' << std::flush;
            return EXIT_OUTPUT;
        }
    }
    const std::string out_path = platform::from_native_path(options.out);
    CommandRows rows(out_path + ".part");
    if (!rows.ok()) {
        io.err << "siteharvest harvest：无法在输出文件旁写入：" << options.out << ".part\n" << std::flush;
        return EXIT_OUTPUT;
    }
    ProgressLines lines(io.out, io.terminal, log.is_open() ? &log : nullptr);
    lines.say("采到的网址随时写入 " + options.out + ".part，结束时写成 " + options.out);

    const auto stopped = [&] { return io.stop_requested && io.stop_requested(); };
    // The long-tail keywords, as the window's boxes would hold them.
    std::string long_tail = options.main_keywords ? std::string() : joined(*keywords);
    const std::string main_text = options.main_keywords ? joined(*keywords) : std::string();
    const std::vector<keywords::SuggestionService> services = suggestion_services(options.engines, config);
    // The expansions to make, in order, each one's queries taken when it starts: a further
    // expansion asks what the ones before it brought.
    std::deque<std::function<std::vector<std::string>()>> expansions;
    if (options.main_keywords)
        expansions.emplace_back([&] { return keywords::main_keyword_lines(main_text); });
    if (options.letters)
        expansions.emplace_back([&] { return keywords::letter_queries(main_text); });
    if (options.more)
        expansions.emplace_back([&] { return keywords::further_queries(long_tail); });

    // Everything below happens in the application's event loop, started once at the end:
    // an expansion at a time on its job's thread, then the run on the controller's threads,
    // their answers coming back as queued calls; a timer watches for a stop request.
    int code = EXIT_DONE;
    std::optional<harvest::RunReport> last_report;
    std::unique_ptr<keywords::ExpansionJob> job;
    std::shared_ptr<history::SiteHistory> history;
    // No wait at the end of the run: nobody is watching a window.
    harvest::RunContext context = config.run;
    context.settings.end_wait = harvest::Millis(0);
    std::optional<run::RunController> runs;
    const int blocked_limit = blocked_beyond_longest(config.run.settings);
    const auto finish = [] { QCoreApplication::exit(); };

    const auto start_run = [&] {
        const int long_tail_count = long_tail.empty() ? 0 : static_cast<int>(text::split(long_tail, "\r\n").size());
        lines.say("长尾关键词 " + std::to_string(long_tail_count) + " 个");
        if (long_tail.empty())
            return finish();
        history = open_command_history(config.run.program_dir, [&](const std::string& line) { lines.say(line); });
        runs.emplace(context, rows);
        runs->set_history(history);
        runs->set_pages_text(std::to_string(options.pages));
        QObject::connect(&*runs, &run::RunController::report_changed, &*runs, [&](const harvest::RunReport& report) {
            last_report = report;
            lines.report_changed(report);
        });
        runs->search({.long_tail = long_tail,
                      .user_rules = std::make_shared<const harvest::UserRules>(std::move(rules.rules)),
                      .engines = options.engines,
                      .only_new = options.only_new});
    };
    std::function<void()> next_step = [&] {
        job.reset();
        while (!expansions.empty()) {
            const std::vector<std::string> queries = expansions.front()();
            expansions.pop_front();
            if (queries.empty())
                continue;
            keywords::ExpansionCalls calls{
                .answered =
                    [&](const keywords::SuggestionAnswer& answer, keywords::ExpansionProgress) {
                        for (const std::string& item : keywords::new_suggestions(answer.items, long_tail)) {
                            if (!long_tail.empty())
                                long_tail += "\r\n";
                            long_tail += item;
                        }
                    },
                .ended =
                    [&](keywords::ExpansionEnd end) {
                        if (end == keywords::ExpansionEnd::gave_up)
                            lines.say("扩展长尾关键词时连续多次请求失败，已停止扩展");
                        // Not inside the job's own call: the next step lets go of the job.
                        QTimer::singleShot(0, QCoreApplication::instance(), [&] { next_step(); });
                    }};
            job = std::make_unique<keywords::ExpansionJob>(queries, services, std::move(calls), config.expansion_pace);
            return;
        }
        start_run();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!runs) {
            if (stopped()) {
                code = EXIT_STOPPED;
                job.reset(); // the request under way is aborted; no call of the job comes after
                finish();
            }
            return;
        }
        if (code == EXIT_DONE && stopped()) {
            code = EXIT_STOPPED;
            runs->end_runs();
        } else if (code == EXIT_DONE && last_report && last_report->blocked_in_a_row >= blocked_limit) {
            code = EXIT_BLOCKED;
            runs->end_runs();
        }
        if (runs->live_runs() == 0)
            finish();
    });
    poll.start(poll_interval);
    QTimer::singleShot(0, &poll, [&] { next_step(); });
    QCoreApplication::exec();
    poll.stop();
    job.reset();
    runs.reset(); // its runs have ended: every one of their calls has been made
    if (history)
        history->flush();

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
    if (options.check && code != EXIT_STOPPED && !rows.rows().empty()) {
        std::vector<std::string> addresses;
        addresses.reserve(rows.rows().size());
        for (const results::ResultRow& row : rows.rows())
            addresses.push_back(text::ansi_to_utf8(row.site_url));
        if (!history)
            history = open_command_history(config.run.program_dir, [&](const std::string& line) { lines.say(line); });
        lines.say("检测采到的 " + std::to_string(addresses.size()) + " 个网站");
        checked = run_check_session(addresses, {}, history, false, io);
        if (history)
            history->flush();
        for (const auto& check : checked->checks)
            row_checks.push_back(check ? &*check : nullptr);
        if (checked->stopped)
            code = EXIT_STOPPED;
    }
    const std::string failure = write_output(rows.rows(), options.format, out_path, checked ? &row_checks : nullptr);
    if (!failure.empty()) {
        lines.say("无法写入输出文件 " + options.out + "：" + failure + "；采到的网址留在 " + options.out + ".part");
        return EXIT_OUTPUT;
    }
    rows.remove_file();
    lines.say("已写入 " + options.out + "：" + std::to_string(rows.rows().size()) + " 个网址");
    return code;
}

} // namespace app::command
