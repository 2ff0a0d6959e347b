#pragma once

// The texts of the run report 运行报告: its line and its tooltip of recent problems.

#include <QString>

#include <deque>
#include <optional>
#include <string>

#include "harvest/run_report.h"
#include "keywords/expansion_job.h"

namespace app {

// Suggestion requests of the process, counted on the UI thread.
struct SuggestionTally {
    int requests = 0;
    int failures = 0;
    std::deque<harvest::ReportProblem> problems; // newest first, page 0
};

// How far the site check of the list's rows has come.
struct CheckProgress {
    std::size_t done = 0;
    std::size_t all = 0;
};

// The report line (GBK): the run's counts when there is a run, then the suggestion
// counts once any request was made or an expansion command runs, then that command's
// progress, then the site check's.
std::string report_line(const harvest::RunReport* run, const SuggestionTally& suggestions,
                        std::optional<keywords::ExpansionProgress> expansion = std::nullopt,
                        std::optional<CheckProgress> check = std::nullopt);

// The tooltip: each engine's counts, back-off wait and interval when the run asks several;
// a note on the page format when a finished run met unrecognised pages; then the last
// problems of the run and of the suggestion requests, newest first, one a line.
// Rich text with every network text escaped, so that nothing from a page becomes markup.
QString report_tooltip(const harvest::RunReport* run, const SuggestionTally& suggestions,
                       const std::string& history_problem = {});

} // namespace app
