#include "app/command/check_command.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "app/command/check_list.h"
#include "app/command/command_history.h"
#include "app/command/check_options.h"
#include "app/startup/exit_codes.h"
#include "platform/file_io.h"
#include "platform/staged_file.h"
#include "run/check_run.h"

namespace app::command {

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);
// Without a terminal, a line every this many sites.
constexpr std::size_t SITES_PER_LINE = 100;

struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<site_check::SiteCheck>> checks;
    std::size_t done = 0;
    std::size_t reachable = 0;
    std::size_t remembered = 0;
    bool ended = false;
};

std::string progress_text(std::size_t done, std::size_t all, std::size_t reachable) {
    return "检测 " + std::to_string(done) + "/" + std::to_string(all) + " · 可访问 " + std::to_string(reachable);
}

} // namespace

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
    if (addresses->empty()) {
        io.err << "siteharvest check：网址文件是空的：" << options.input << '\n' << std::flush;
        return EXIT_USAGE;
    }
    const std::string out_path = platform::from_native_path(options.out);
    if (!platform::StagedFile(out_path).ok()) {
        io.err << "siteharvest check：无法写入输出文件：" << options.out << '\n' << std::flush;
        return EXIT_OUTPUT;
    }

    const std::size_t all = addresses->size();
    Progress progress;
    progress.checks.resize(all);
    const std::shared_ptr<history::SiteHistory> history =
        open_command_history(config.run.program_dir, [&](const std::string& line) { io.out << line << '\n'; });
    site_check::CheckSettings settings;
    settings.concurrency = options.concurrency;
    run::CheckRun checker(settings, history, options.recheck);
    std::thread worker([&] {
        checker.run(*addresses, [&](std::size_t index, site_check::SiteCheck check, bool remembered) {
            const std::lock_guard lock(progress.mutex);
            progress.reachable += check.reachable() ? 1 : 0;
            progress.remembered += remembered ? 1 : 0;
            progress.checks[index] = std::move(check);
            ++progress.done;
            progress.changed.notify_all();
        });
        const std::lock_guard lock(progress.mutex);
        progress.ended = true;
        progress.changed.notify_all();
    });

    bool stopped = false;
    std::size_t told = 0;
    std::size_t shown_width = 0;
    {
        std::unique_lock lock(progress.mutex);
        while (!progress.ended) {
            progress.changed.wait_for(lock, POLL_INTERVAL);
            if (!stopped && io.stop_requested && io.stop_requested()) {
                stopped = true;
                checker.stop();
            }
            if (progress.done == told)
                continue;
            told = progress.done;
            const std::string line = progress_text(progress.done, all, progress.reachable);
            if (io.terminal) {
                io.out << '\r' << line << std::string(shown_width > line.size() ? shown_width - line.size() : 0, ' ')
                       << std::flush;
                shown_width = line.size();
            } else if (told % SITES_PER_LINE == 0 || told == all) {
                io.out << line << '\n' << std::flush;
            }
        }
    }
    worker.join();
    if (shown_width > 0)
        io.out << '\n';
    if (history)
        history->flush();

    std::vector<const site_check::SiteCheck*> checked;
    checked.reserve(progress.done);
    for (const auto& check : progress.checks)
        if (check)
            checked.push_back(&*check);
    if (stopped)
        io.out << "已停止：" << progress_text(progress.done, all, progress.reachable) << '\n';
    const std::string failure = write_checks(checked, options.format, out_path);
    if (!failure.empty()) {
        io.err << "siteharvest check：无法写入输出文件 " << options.out << "：" << failure << '\n' << std::flush;
        return EXIT_OUTPUT;
    }
    io.out << "已写入 " << options.out << "：" << checked.size() << " 个网站，其中 " << progress.reachable
           << " 个可访问";
    if (progress.remembered > 0)
        io.out << "；" << progress.remembered << " 个取自 7 天内的检测（重新检测用 --recheck）";
    io.out << '\n' << std::flush;
    return stopped ? EXIT_STOPPED : EXIT_DONE;
}

} // namespace app::command
