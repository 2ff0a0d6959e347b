#pragma once

// The long-tail box's context menu: the box's own edit commands, then 继续扩展 (ask the
// suggestion service about every long-tail keyword) and 字母扩展 (about every main
// keyword followed by a letter or a digit), or 停止扩展 while one of them runs. New
// suggestions are appended to the box; the run report counts the requests.

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keywords/expansion_job.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace app {

class RunReportView;

class LongTailCommands : public QObject {
public:
    // Installs the menu on `long_tail_box` (编辑框1); `main_keyword_box` is 编辑框3.
    LongTailCommands(QPlainTextEdit& long_tail_box, const QPlainTextEdit& main_keyword_box, RunReportView& report,
                     std::function<std::vector<keywords::SuggestionService>()> services, keywords::ExpansionPace pace,
                     QObject* parent);
    // Ends a command that runs, its request under way too.
    ~LongTailCommands() override;

    // The menu as it would show now; the caller owns it.
    std::unique_ptr<QMenu> context_menu();
    bool running() const { return running_; }

private:
    void start(std::vector<std::string> queries);
    void answered(const keywords::SuggestionAnswer& answer, keywords::ExpansionProgress progress);
    void ended();

    QPlainTextEdit& long_tail_box_;
    const QPlainTextEdit& main_keyword_box_;
    RunReportView& report_;
    // The suggestion services of the engines chosen when a command starts.
    const std::function<std::vector<keywords::SuggestionService>()> services_;
    const keywords::ExpansionPace pace_;
    QAction* further_ = nullptr;
    QAction* letters_ = nullptr;
    QAction* stop_ = nullptr;
    bool running_ = false;
    // Kept after its end until the next command: a job is not destroyed from its own call.
    std::unique_ptr<keywords::ExpansionJob> job_;
};

} // namespace app
