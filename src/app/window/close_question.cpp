/*
 * Asks the yes/no/cancel close question when the window's close decision has one, and reports to
 * the caller whether the window may close. The decision's question() gives the row count to put in
 * the text, or nothing when there is nothing to ask; its decide() then carries out the answer and
 * saves through window.save() when it is told to.
 */
#include "app/window/close_question.h"

#include <optional>
#include <string>

#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"

namespace app {

namespace {

// Yes and No pass through, and every other answer counts as cancel, so the window stays.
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

void ask_before_close(MainWindow& window, std::function<void(bool may_close)> decided) {
    run::CloseDecision& decision = window.close_decision();
    // The references stay valid only while the window lives, because a copy of this lambda runs
    // from the box's callback after this function has returned.
    const auto decide = [&window, &decision](std::optional<run::CloseAnswer> answer) {
        return decision.decide(answer, [&window] { return window.save(); });
    };
    const std::optional<int> rows = decision.question();
    // With nothing to ask, the decision is made with no answer, and decided runs before this
    // function returns.
    if (!rows) {
        decided(decide(std::nullopt));
        return;
    }
    // With 3 rows, the text is the prefix, then "3", then the suffix.
    const std::string question =
        tool_texts::close_question_prefix() + std::to_string(*rows) + tool_texts::close_question_suffix();
    ask_yes_no_cancel(&window, gbk_to_qstring(tool_texts::information_caption()), gbk_to_qstring(question),
                      [decide, decided = std::move(decided)](MessageAnswer answer) {
                          decided(decide(close_answer(answer)));
                      });
}

} // namespace app
