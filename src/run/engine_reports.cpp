/*
 * Gives each engine a ReportView of its own that files its reports by index, and shows the owner's
 * view the sum of every engine's latest report. Each update stores one engine's report and
 * recombines all of them under a lock, so sums reach the view one at a time.
 */
#include "run/engine_reports.h"

#include <algorithm>

namespace run {

class EngineReports::EngineView : public harvest::ReportView {
public:
    EngineView(EngineReports& owner, std::size_t index) : owner_(owner), index_(index) {}
    void show_report(const harvest::RunReport& report) override { owner_.update(index_, report); }

private:
    EngineReports& owner_;
    const std::size_t index_;
};

EngineReports::EngineReports(harvest::ReportView& view, std::vector<std::string> names)
    : view_(view), names_(std::move(names)), reports_(names_.size()) {
    for (std::size_t i = 0; i < names_.size(); ++i)
        views_.push_back(std::make_unique<EngineView>(*this, i));
}

EngineReports::~EngineReports() = default;

harvest::ReportView& EngineReports::engine_view(std::size_t index) {
    return *views_[index];
}

void EngineReports::update(std::size_t index, const harvest::RunReport& report) {
    const std::lock_guard lock(mutex_);
    reports_[index] = report;
    // The view is called with the lock held, so two engines reporting at once cannot show their
    // sums out of order.
    view_.show_report(combined(names_, reports_));
}

harvest::RunReport EngineReports::combined(const std::vector<std::string>& names,
                                           const std::vector<harvest::RunReport>& reports) {
    harvest::RunReport sum;
    // An empty list is never finished; otherwise the sum is finished only when every engine is.
    sum.finished = !reports.empty();
    // A keyword is done once every engine has done it.
    int keywords_done = reports.empty() ? 0 : reports.front().keywords_done;
    // Starting from the first engine makes the minimum below correct, and with no engines both
    // values stay 0. Example: engines at 5 and 3 keywords done give 3.
    sum.blocked_in_a_row = reports.empty() ? 0 : reports.front().blocked_in_a_row;
    std::vector<harvest::ReportProblem> problems;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const harvest::RunReport& report = reports[i];
        const results::RunCounts& counts = report;
        // Counts add up, while serial, totals and waits take the largest engine value.
        sum += counts;
        keywords_done = std::min(keywords_done, report.keywords_done);
        sum.serial = std::max(sum.serial, report.serial);
        sum.keywords_total = std::max(sum.keywords_total, report.keywords_total);
        sum.blocked_in_a_row = std::min(sum.blocked_in_a_row, report.blocked_in_a_row);
        sum.only_new = sum.only_new || report.only_new;
        sum.wait_seconds = std::max(sum.wait_seconds, report.wait_seconds);
        sum.interval_seconds = std::max(sum.interval_seconds, report.interval_seconds);
        sum.finished = sum.finished && report.finished;
        harvest::EngineReport& engine = sum.engines.emplace_back();
        static_cast<results::RunCounts&>(engine) = counts;
        engine.name = names[i];
        engine.blocked_in_a_row = report.blocked_in_a_row;
        engine.wait_seconds = report.wait_seconds;
        engine.interval_seconds = report.interval_seconds;
        engine.finished = report.finished;
        // Each problem is copied and its reason prefixed with the engine's name.
        for (harvest::ReportProblem problem : report.problems) {
            problem.reason = names[i] + " " + problem.reason;
            problems.push_back(std::move(problem));
        }
    }
    // Newest first, as each engine's own list is.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const harvest::ReportProblem& a, const harvest::ReportProblem& b) { return a.time > b.time; });
    // The merged list keeps only the newest PROBLEMS_KEPT; the stable sort keeps problems with the
    // same time in engine order.
    if (problems.size() > harvest::RunReport::PROBLEMS_KEPT)
        problems.resize(harvest::RunReport::PROBLEMS_KEPT);
    sum.problems.assign(problems.begin(), problems.end());
    sum.keywords_done = keywords_done;
    return sum;
}

} // namespace run
