/*
 * Loads the user's extra engines from the program folder and turns each rejected line into a
 * message. The problems are collected as UTF-8 text first and shown later in one information box,
 * so the engines are in the list before the window needs them.
 */
#include "app/startup/custom_engine_notice.h"

#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "engines/custom_engines.h"
#include "text/code_page.h"

namespace app {

std::string add_custom_engines(const std::string& program_dir) {
    std::string text;
    // The path is converted to UTF-8 so that each message line, reason included, is UTF-8.
    const std::string path = text::ansi_to_utf8(engines::custom_engines_path(program_dir));
    for (const engines::CustomEngineProblem& problem : engines::add_custom_engines(program_dir))
        text += path + " 第 " + std::to_string(problem.line) + " 行：" + problem.reason + "，此行未用\n";
    return text;
}

// Empty text means every line was usable, so no box appears. trimmed() drops the final line break.
void tell_custom_engine_problems(const std::string& problems, QWidget* parent) {
    if (problems.empty())
        return;
    // Plain text: the lines quote the user's file.
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     QString::fromUtf8(problems.data(), static_cast<qsizetype>(problems.size())).trimmed());
}

} // namespace app
