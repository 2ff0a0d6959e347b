/*
 * Runs the check command without a window. It reads the options, loads the address list, makes
 * sure the output file can be staged, runs the check session with the program folder's history,
 * and then writes the checks that finished and a summary. A failure before the run prints a
 * Chinese message and returns EXIT_USAGE, or EXIT_OUTPUT when the trouble is the output file. The
 * final code is EXIT_STOPPED after a stop, else EXIT_DONE.
 */
#include "app/command/check_command.h"

#include <optional>

#include "app/command/check_list.h"
#include "app/command/check_options.h"
#include "app/command/check_session.h"
#include "app/command/command_history.h"
#include "app/startup/exit_codes.h"
#include "platform/file_io.h"
#include "platform/staged_file.h"

namespace app::command {

int check_command(const std::vector<std::string>& arguments, const AppConfig& config, const CommandIo& io) {
    std::string error;
    const std::optional<CheckOptions> read = read_check_options(arguments, error);
    if (!read) {
        io.err << "siteharvest check：" << error << "\n\n" << check_usage() << std::flush;
        return EXIT_USAGE;
    }
    const CheckOptions& options = *read;
    if (options.help) {
        io.out << check_usage() << std::flush;
        return EXIT_DONE;
    }
    const std::optional<std::string> bytes = platform::read_file(platform::from_native_path(options.input));
    if (!bytes) {
        io.err << "siteharvest check：无法读取网址文件：" << options.input << '\n' << std::flush;
        return EXIT_USAGE;
    }
    const std::optional<std::vector<std::string>> addresses = check_addresses(*bytes, options.input);
    if (!addresses) {
        io.err << "siteharvest check：CSV 文件没有“网址”一列：" << options.input << '\n' << std::flush;
        return EXIT_USAGE;
    }
    // A readable file with no addresses is a usage error, so no session starts for nothing.
    if (addresses->empty()) {
        io.err << "siteharvest check：网址文件是空的：" << options.input << '\n' << std::flush;
        return EXIT_USAGE;
    }
    const std::string out_path = platform::from_native_path(options.out);
    // A StagedFile is built and dropped here only to test ok(), so a --out that cannot be written
    // fails before any site is fetched, not after the whole run.
    if (!platform::StagedFile(out_path).ok()) {
        io.err << "siteharvest check：无法写入输出文件：" << options.out << '\n' << std::flush;
        return EXIT_OUTPUT;
    }

    const std::shared_ptr<history::SiteHistory> history =
        open_command_history(config.run.program_dir, [&](const std::string& line) { io.out << line << '\n'; });
    site_check::CheckSettings settings;
    settings.concurrency = options.concurrency;
    const CheckOutcome outcome = run_check_session(*addresses, settings, history, options.recheck, io);
    // The history is flushed once, after the session ends and before the output file is written.
    if (history)
        history->flush();

    // Only the slots whose check arrived are written, still in input order; after a stop some
    // slots stay empty, so done gives the exact reserve.
    std::vector<const site_check::SiteCheck*> checked;
    checked.reserve(outcome.done);
    for (const auto& check : outcome.checks)
        if (check)
            checked.push_back(&*check);
    const std::string failure = write_checks(checked, options.format, out_path);
    if (!failure.empty()) {
        io.err << "siteharvest check：无法写入输出文件 " << options.out << "：" << failure << '\n' << std::flush;
        return EXIT_OUTPUT;
    }
    io.out << "已写入 " << options.out << "：" << checked.size() << " 个网站，其中 " << outcome.reachable
           << " 个可访问";
    if (outcome.remembered > 0)
        io.out << "；" << outcome.remembered << " 个取自 7 天内的检测（重新检测用 --recheck）";
    io.out << '\n' << std::flush;
    // A stopped run has already written its partial output; only the exit code shows the stop.
    return outcome.stopped ? EXIT_STOPPED : EXIT_DONE;
}

} // namespace app::command
