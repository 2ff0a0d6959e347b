/*
 * Stores the latest run report, the suggestion tally and the expansion and check progress, marks
 * them dirty and lets a single-shot 100 ms timer redraw the line and tooltip. A burst of reports
 * therefore costs one redraw. The line stays empty until a run reads a page or anything else is
 * requested.
 */
#include "app/window/run_report_view.h"

#include "app/window/gbk_qstring.h"
#include "app/window/ui_texts.h"

namespace app {

namespace {

constexpr int REFRESH_MS = 100;

std::string suggestion_problem(const keywords::SuggestionFetch& fetch) {
    using Outcome = keywords::SuggestionFetch::Outcome;
    // Each failed outcome maps to a reason; answered gives an empty string, which
    // suggestion_fetched takes as success.
    switch (fetch.outcome) {
    case Outcome::http_error:
        return "HTTP " + std::to_string(fetch.status);
    case Outcome::timed_out:
        return ui_texts::problem_timed_out();
    case Outcome::no_answer:
        return ui_texts::problem_no_answer();
    case Outcome::answered:
        break;
    }
    return {};
}

} // namespace

RunReportView::RunReportView(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("运行报告"));
    setAccessibleName(QStringLiteral("运行报告"));
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    tick_.setSingleShot(true);
    tick_.setInterval(REFRESH_MS);
    connect(&tick_, &QTimer::timeout, this, [this] { refresh(); });
}

void RunReportView::show_run(const harvest::RunReport& report) {
    // A report with a lower serial than the one shown is dropped; an equal or higher serial
    // replaces it.
    if (run_ && report.serial < run_->serial)
        return;
    run_ = report;
    requested_ = requested_ || report.pages > 0;
    changed();
}

void RunReportView::suggestion_fetched(const keywords::SuggestionFetch& fetch) {
    ++suggestions_.requests;
    requested_ = true;
    const std::string problem = suggestion_problem(fetch);
    if (!problem.empty()) {
        ++suggestions_.failures;
        // The problem is pushed at the front to keep newest first, with page 0 so the tooltip
        // labels it a suggestion; the oldest one drops once there are more than PROBLEMS_KEPT.
        suggestions_.problems.push_front({std::chrono::system_clock::now(), fetch.keyword, 0, problem, fetch.url});
        if (suggestions_.problems.size() > harvest::RunReport::PROBLEMS_KEPT)
            suggestions_.problems.pop_back();
    }
    changed();
}

void RunReportView::show_expansion(std::optional<keywords::ExpansionProgress> progress) {
    expansion_ = progress;
    requested_ = requested_ || progress.has_value();
    changed();
}

void RunReportView::show_check(CheckProgress progress) {
    check_ = progress;
    requested_ = true;
    changed();
}

void RunReportView::show_history_problem(const std::string& gbk) {
    history_problem_ = gbk;
    dirty_ = true;
    refresh();
}

void RunReportView::changed() {
    dirty_ = true;
    // The timer is started only when idle, so later changes do not push the redraw back.
    if (!tick_.isActive())
        tick_.start();
}

void RunReportView::refresh() {
    if (!dirty_)
        return;
    const harvest::RunReport* run = run_ ? &*run_ : nullptr;
    // dirty_ stays set here, so the first request later draws everything that arrived before it.
    if (!requested_) {
        // Nothing asked yet: only the history's problem, if any, in the tooltip.
        setToolTip(report_tooltip(nullptr, suggestions_, history_problem_));
        return;
    }
    dirty_ = false;
    setText(gbk_to_qstring(report_line(run, suggestions_, expansion_, check_)));
    setCursorPosition(0);
    setToolTip(report_tooltip(run, suggestions_, history_problem_));
}

} // namespace app
