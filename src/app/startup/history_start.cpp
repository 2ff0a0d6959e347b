/*
 * Opens the cross-run site history from the program folder and gives it to the window, or tells
 * the window why it has none. A damaged file is reported in a box, moved aside, and opening is
 * tried once more. The outcome of that last attempt decides what the window gets.
 */
#include "app/startup/history_start.h"

#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "app/window/ui_texts.h"
#include "results/program_files.h"
#include "text/code_page.h"

namespace app {

void start_history(MainWindow& window) {
    const std::string& folder = window.config().run.program_dir;
    history::OpenOutcome outcome{};
    std::string error;
    // `outcome` and `error` are output parameters. `error` is only read for the damaged and failed
    // cases.
    std::shared_ptr<history::SiteHistory> history = history::SiteHistory::open(folder, outcome, error);
    if (outcome == history::OpenOutcome::damaged) {
        show_information(&window, gbk_to_qstring(tool_texts::information_caption()),
                         gbk_to_qstring(results::program_files::history() + ui_texts::history_damaged() +
                                        results::program_files::history() +
                                        results::program_files::history_damaged_mark() +
                                        ui_texts::history_damaged_date()));
        // The file is reopened only if the move succeeded. Otherwise the damaged outcome stands
        // and falls to the case below.
        if (history::SiteHistory::move_aside_damaged(folder))
            history = history::SiteHistory::open(folder, outcome, error);
    }
    switch (outcome) {
    case history::OpenOutcome::opened:
        window.use_history(std::move(history));
        return;
    // The newer-version message is built from the history file name. The failure cases below pass
    // the open error instead, converted to the window's ANSI code page.
    case history::OpenOutcome::newer_version:
        window.history_unusable(results::program_files::history() + ui_texts::history_newer());
        return;
    // Damaged here means the second attempt also found damage, or the move failed.
    case history::OpenOutcome::damaged:
    case history::OpenOutcome::failed:
        window.history_unusable(text::utf8_to_ansi(error));
        return;
    }
}

} // namespace app
