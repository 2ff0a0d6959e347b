#include "app/result_list/history_commands.h"

#include "app/result_list/export_command.h"
#include "app/result_list/list_command_texts.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "history/history_export.h"
#include "platform/ui_hand_over.h"

namespace app {

namespace texts = list_command_texts;

namespace {

// A command's work on a thread of its own, its end carried out on the window's thread;
// goes when done, or with the window (the work stopped and its thread joined).
class BackgroundCommand : public QObject {
public:
    template <typename Work, typename Done>
    BackgroundCommand(QObject* parent, Work work, Done done)
        : QObject(parent), job_(std::move(work), [this, done = std::move(done)](const auto& result) {
              done(result);
              deleteLater();
          }) {}

private:
    platform::BackgroundJob job_;
};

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
    export_with_dialogs(&window, window.config().run.program_dir, texts::export_history_caption(),
                        texts::history_stem(), 0,
                        [history](results::ExportFormat format, const std::string& gbk_path,
                                  const results::ExportProgress& progress) {
                            // What the runs listed a moment ago is in the file before it is read.
                            history->flush();
                            return history::export_history(*history, format, gbk_path, progress);
                        });
}

void clear_history_command(MainWindow& window) {
    const std::shared_ptr<history::SiteHistory> history = usable_history(window);
    if (!history)
        return;
    ask_yes_no(&window, gbk_to_qstring(texts::clear_history_caption()), gbk_to_qstring(texts::clear_history_question()),
               [&window, history](bool yes) {
                   if (!yes)
                       return;
                   // The file may be large: it is emptied on a thread of its own.
                   new BackgroundCommand(
                       &window, [history](std::stop_token) { return history->clear(); },
                       [&window](bool cleared) {
                           show_information(&window, gbk_to_qstring(tool_texts::information_caption()),
                                            gbk_to_qstring(cleared ? texts::history_cleared()
                                                                   : texts::clear_history_failed()));
                       });
               });
}

} // namespace app
