#include "app/result_list/history_commands.h"

#include "app/result_list/export_command.h"
#include "app/result_list/list_command_texts.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "history/history_export.h"

namespace app {

namespace texts = list_command_texts;

namespace {

std::shared_ptr<history::SiteHistory> usable_history(MainWindow& window) {
    std::shared_ptr<history::SiteHistory> history = window.history();
    if (!history)
        show_information(&window, gbk_to_qstring(tool_texts::information_caption()),
                         gbk_to_qstring(texts::no_history()));
    return history;
}

} // namespace

void export_history_command(MainWindow& window) {
    const std::shared_ptr<history::SiteHistory> history = usable_history(window);
    if (!history)
        return;
    // What the runs listed a moment ago is in the file before it is read.
    history->flush();
    export_with_dialogs(
        &window, window.config().run.program_dir, texts::export_history_caption(), texts::history_stem(), 0,
        [&](results::ExportFormat format, const std::string& gbk_path, const results::ExportProgress& progress) {
            return history::export_history(*history, format, gbk_path, progress);
        });
}

void clear_history_command(MainWindow& window) {
    const std::shared_ptr<history::SiteHistory> history = usable_history(window);
    if (!history)
        return;
    if (!ask_yes_no(&window, gbk_to_qstring(texts::clear_history_caption()),
                    gbk_to_qstring(texts::clear_history_question())))
        return;
    show_information(&window, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(history->clear() ? texts::history_cleared() : texts::clear_history_failed()));
}

} // namespace app
