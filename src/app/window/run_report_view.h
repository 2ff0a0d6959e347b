#pragma once

// 运行报告: one read-only line under the bottom row of controls saying what the runs and
// the suggestion requests did. Reports arrive as often as pages do; the line and its
// tooltip are redrawn at most about ten times a second.

#include <QLineEdit>
#include <QTimer>

#include <optional>
#include <string>

#include "app/window/run_report_text.h"
#include "harvest/run_report.h"
#include "keywords/expand_keywords.h"
#include "keywords/expansion_job.h"

namespace app {

class RunReportView : public QLineEdit {
public:
    explicit RunReportView(QWidget* parent);

    // A run's latest report. With several runs alive the one started last is shown; the
    // reports of earlier ones are let go.
    void show_run(const harvest::RunReport& report);
    void suggestion_fetched(const keywords::SuggestionFetch& fetch);
    // The progress of the long-tail box's command that runs; nullopt once it has ended.
    void show_expansion(std::optional<keywords::ExpansionProgress> progress);
    // The site check's progress; it stays on the line after the check has ended.
    void show_check(CheckProgress progress);

    // The history across runs failed (GBK reason): the tooltip says so from now on.
    void show_history_problem(const std::string& gbk);

    // Draws what arrived so far now rather than at the next tick.
    void refresh();

private:
    void changed();

    std::optional<harvest::RunReport> run_;
    SuggestionTally suggestions_;
    std::optional<keywords::ExpansionProgress> expansion_;
    std::optional<CheckProgress> check_;
    std::string history_problem_; // GBK; empty: none
    bool requested_ = false;      // a request was made: the line is no longer empty
    bool dirty_ = false;
    QTimer tick_;
};

} // namespace app
