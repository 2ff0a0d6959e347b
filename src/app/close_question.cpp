/*
 * Decides whether the main window may close while the result list still holds rows. It asks a
 * Yes/No/Cancel question that includes the row count.
 */
#include "app/close_question.h"

#include <string>

#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/result_tools.h"
#include "app/tool_texts.h"

namespace app {

bool ask_before_close(MainWindow& window) {
    ResultListModel& list = window.results();
    const int rows = list.row_count();
    if (rows == 0)
        return true;
    const std::string question =
        tool_texts::close_question_prefix() + std::to_string(rows) + tool_texts::close_question_suffix();
    switch (ask_yes_no_cancel(&window, gbk_to_qstring(tool_texts::information_caption()), gbk_to_qstring(question))) {
    case MessageAnswer::yes: {
        SessionState& state = window.state();
        // The answer of save_results decides, so a save that does not write the file keeps the
        // window open.
        return save_results(list, state.saved_text, state.results_files, window.config().program_dir, &window);
    }
    case MessageAnswer::no:
        list.clear();
        return true;
    // Cancel, and any other answer, keeps the window open.
    default:
        return false;
    }
}

} // namespace app
