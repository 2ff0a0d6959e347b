#pragma once

// The rules file, read when Search is pressed: a file that cannot be used stops the
// search before it starts, with a message naming the line.

#include <memory>
#include <optional>
#include <string>

#include "harvest/entry_rules.h"

class QWidget;

namespace app {

// The rules of the file in `program_dir` (GBK), none when there is no file; nothing,
// after a message box, when a line is no usable rule.
std::optional<std::shared_ptr<const harvest::UserRules>> read_search_rules(QWidget* parent,
                                                                           const std::string& program_dir);

// The message for a line that is no usable rule.
std::string rule_problem_text(const std::string& file_path, const harvest::RuleProblem& problem);

} // namespace app
