#include "app/window/close_question.h"

#include <optional>
#include <string>

#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"

namespace app {

namespace {

run::CloseAnswer close_answer(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::yes:
        return run::CloseAnswer::yes;
    case MessageAnswer::no:
        return run::CloseAnswer::no;
    default:
        return run::CloseAnswer::cancel;
    }
}

} // namespace

bool ask_before_close(MainWindow& window) {
    run::CloseDecision& decision = window.close_decision();
    std::optional<run::CloseAnswer> answer;
    if (const std::optional<int> rows = decision.question()) {
        const std::string question =
            tool_texts::close_question_prefix() + std::to_string(*rows) + tool_texts::close_question_suffix();
        answer = close_answer(
            ask_yes_no_cancel(&window, gbk_to_qstring(tool_texts::information_caption()), gbk_to_qstring(question)));
    }
    return decision.decide(answer, [&window] { return window.save(); });
}

} // namespace app
