/*
 * Reads the user's rules file when a search starts and turns an unusable line into a message box,
 * returning nothing so the caller stops before the search begins.
 */
#include "app/services/search_rules.h"

#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "app/window/ui_texts.h"

namespace app {

std::string rule_problem_text(const std::string& file_path, const harvest::RuleProblem& problem) {
    // The message opens with the file path and line number; a pattern that compiles gets the
    // no-group text, otherwise the engine's error and the offset follow.
    std::string text = file_path + "\r\n" + ui_texts::rules_line_prefix() + std::to_string(problem.line);
    if (problem.compiles)
        return text + ui_texts::rules_no_group();
    return text + ui_texts::rules_bad_pattern() + problem.engine_message + "\r\n" + ui_texts::rules_offset() +
           std::to_string(problem.offset);
}

std::optional<std::shared_ptr<const harvest::UserRules>> read_search_rules(QWidget* parent,
                                                                           const std::string& program_dir) {
    harvest::RulesFile file = harvest::read_rules_file(program_dir);
    if (file.problem) {
        show_information(parent, gbk_to_qstring(ui_texts::rules_caption()),
                         gbk_lines_to_qstring(rule_problem_text(harvest::rules_file_path(program_dir), *file.problem)));
        return std::nullopt;
    }
    // The rules move into a shared const object, so each holder reads the same rules without
    // copying them.
    return std::make_shared<const harvest::UserRules>(std::move(file.rules));
}

} // namespace app
