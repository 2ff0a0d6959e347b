/*
 * Opens the program folder's history for a command. A damaged file gets one recovery: it is moved
 * aside and the history is opened again. The outcome is reported through `say` as one UTF-8 line.
 */
#include "app/command/command_history.h"

#include "results/program_files.h"
#include "text/code_page.h"

namespace app::command {

std::shared_ptr<history::SiteHistory> open_command_history(const std::string& gbk_folder,
                                                           const std::function<void(const std::string&)>& say) {
    history::OpenOutcome outcome{};
    std::string error;
    std::shared_ptr<history::SiteHistory> history = history::SiteHistory::open(gbk_folder, outcome, error);
    const std::string name = text::ansi_to_utf8(results::program_files::history());
    if (outcome == history::OpenOutcome::damaged) {
        // The second open is tried only when the damaged file could be moved aside; otherwise the
        // first result stands and is reported below.
        if (const auto aside = history::SiteHistory::move_aside_damaged(gbk_folder)) {
            say(name + " 已损坏，已改名为 " + text::ansi_to_utf8(*aside) + "，另建新的采集历史");
            history = history::SiteHistory::open(gbk_folder, outcome, error);
        }
    }
    if (outcome == history::OpenOutcome::newer_version)
        say(name + " 由较新版本的程序建立，本次运行不使用采集历史");
    else if (!history)
        say("采集历史无法使用，本次运行不记录采集历史：" + error);
    return history;
}

} // namespace app::command
