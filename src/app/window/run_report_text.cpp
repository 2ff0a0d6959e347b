/*
 * Builds the GBK line and the rich-text tooltip of 运行报告. report_line joins labelled counts from
 * ui_texts in a fixed order and adds each optional part only when its condition holds.
 * report_tooltip collects a history note, per-engine lines and layout and format notes. It then
 * merges the run's and the suggestions' problem lists, escapes each line and wraps them all in one
 * paragraph that keeps spaces.
 */
#include "app/window/run_report_text.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/window/gbk_qstring.h"
#include "app/window/ui_texts.h"

namespace app {

namespace {

std::string number(int value) {
    return std::to_string(value);
}

// A page above 0 is named with its number; page 0, which suggestion problems carry, shows the
// suggestion label instead. The time is shown in local time as HH:mm:ss.
QString problem_line(const harvest::ReportProblem& problem) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(problem.time.time_since_epoch()).count();
    std::string where = problem.page > 0
                            ? ui_texts::problem_page() + number(problem.page) + ui_texts::problem_page_suffix()
                            : ui_texts::problem_suggestion();
    const std::string line =
        ui_texts::problem_keyword() + problem.keyword + "  " + where + "  " + problem.reason + "  " + problem.url;
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
           gbk_to_qstring(line);
}

// Tenths below 10 s, whole seconds from 10 on, never less than 0.1.
std::string interval_seconds(double seconds) {
    // The value is rounded to tenths first. 0.04 s gives 0 tenths, raised to 1, so "0.1"; 2.34
    // gives 23, so "2.3"; 9.97 gives 100 tenths, so it is shown whole as llround(9.97), "10".
    const long long tenths = std::max(1LL, std::llround(seconds * 10));
    if (tenths < 100)
        return number(static_cast<int>(tenths / 10)) + "." + number(static_cast<int>(tenths % 10));
    return std::to_string(std::llround(seconds));
}

// The pages read without the engine's layout, when there were any.
std::string any_layout(int pages) {
    // An empty string drops the whole segment, label included, when no page needed the generic
    // layout.
    return pages > 0 ? ui_texts::report_any_layout() + number(pages) : std::string();
}

// One engine's share of a run on several: its name and counts, its interval and wait.
std::string engine_line(const harvest::EngineReport& engine) {
    std::string line = engine.name + ui_texts::report_pages() + number(engine.pages) + ui_texts::report_entries() +
                       number(engine.entries) + ui_texts::report_no_results() + number(engine.no_results) +
                       ui_texts::report_unrecognised() + number(engine.unrecognised) + ui_texts::report_blocked() +
                       number(engine.blocked) + ui_texts::report_failed() + number(engine.failed) +
                       any_layout(engine.any_layout_pages) + ui_texts::report_rows() + number(engine.rows);
    // Unlike report_line, which shows this count whenever the run has only_new set, an engine line
    // shows it only when it is above 0.
    if (engine.already_harvested > 0)
        line += ui_texts::report_already_harvested() + number(engine.already_harvested);
    if (engine.interval_seconds > 0)
        line += ui_texts::report_interval() + interval_seconds(engine.interval_seconds) + ui_texts::report_seconds();
    if (engine.wait_seconds > 0)
        line += ui_texts::report_wait() + number(engine.wait_seconds) + ui_texts::report_seconds();
    return line;
}

} // namespace

std::string report_line(const harvest::RunReport* run, const SuggestionTally& suggestions,
                        std::optional<keywords::ExpansionProgress> expansion, std::optional<CheckProgress> check) {
    std::string line;
    // With no run, the line starts with the suggestion part, which then takes no separator.
    if (run) {
        line = ui_texts::report_keywords() + number(run->keywords_done) + "/" + number(run->keywords_total) +
               ui_texts::report_pages() + number(run->pages) + ui_texts::report_entries() + number(run->entries) +
               ui_texts::report_no_results() + number(run->no_results) + ui_texts::report_unrecognised() +
               number(run->unrecognised) + ui_texts::report_blocked() + number(run->blocked) +
               ui_texts::report_failed() + number(run->failed) + any_layout(run->any_layout_pages) +
               ui_texts::report_rows() + number(run->rows);
        if (run->only_new)
            line += ui_texts::report_already_harvested() + number(run->already_harvested);
        if (run->interval_seconds > 0)
            line += ui_texts::report_interval() + interval_seconds(run->interval_seconds) + ui_texts::report_seconds();
        if (run->wait_seconds > 0)
            line += ui_texts::report_wait() + number(run->wait_seconds) + ui_texts::report_seconds();
    }
    // A running expansion shows the suggestion counts even at 0 requests.
    if (suggestions.requests > 0 || expansion) {
        line += run ? ui_texts::report_suggestions_after_run() : ui_texts::report_suggestions();
        line += number(suggestions.requests) + ui_texts::report_failed() + number(suggestions.failures);
    }
    if (expansion)
        line += ui_texts::report_expansion() + number(expansion->done) + "/" + number(expansion->planned);
    if (check) {
        // The check takes its separator only when something came before it, so a lone check reads
        // "检测 3/10".
        line += line.empty() ? ui_texts::report_check_alone() : ui_texts::report_check();
        line += std::to_string(check->done) + "/" + std::to_string(check->all);
    }
    return line;
}

QString report_tooltip(const harvest::RunReport* run, const SuggestionTally& suggestions,
                       const std::string& history_problem) {
    QStringList lines;
    if (!history_problem.empty())
        lines << gbk_to_qstring(ui_texts::history_unusable() + history_problem);
    if (run)
        for (const harvest::EngineReport& engine : run->engines)
            lines << gbk_to_qstring(engine_line(engine));
    if (run) {
        // Each engine whose pages its own layout no longer reads.
        if (run->engines.empty() && run->any_layout_pages > 0)
            lines << gbk_to_qstring(run->engine + ui_texts::layout_not_recognised());
        for (const harvest::EngineReport& engine : run->engines)
            if (engine.any_layout_pages > 0)
                lines << gbk_to_qstring(engine.name + ui_texts::layout_not_recognised());
    }
    // Only a finished run gets the format note, so a run under way with a few unrecognised pages
    // does not raise it.
    if (run && run->finished && run->unrecognised > 0)
        lines << gbk_to_qstring(ui_texts::format_changed() + number(run->unrecognised) +
                                ui_texts::format_changed_suffix());
    // Both lists are newest first: merge them, newest first, up to the number kept.
    static const std::deque<harvest::ReportProblem> none;
    // The static empty deque gives the merge an empty range to walk when there is no run, and it
    // lives long enough for the reference.
    const auto& pages = run ? run->problems : none;
    auto page = pages.begin();
    auto suggestion = suggestions.problems.begin();
    for (std::size_t shown = 0; shown < harvest::RunReport::PROBLEMS_KEPT; ++shown) {
        const bool pages_left = page != pages.end();
        const bool suggestions_left = suggestion != suggestions.problems.end();
        if (!pages_left && !suggestions_left)
            break;
        // Ties go to the run's problem. With page problems at 10:05 and 10:01 and a suggestion
        // problem at 10:03, the lines come out 10:05, 10:03, 10:01, stopping after PROBLEMS_KEPT
        // lines in all.
        if (pages_left && (!suggestions_left || page->time >= suggestion->time))
            lines << problem_line(*page++);
        else
            lines << problem_line(*suggestion++);
    }
    // An empty QString leaves the field with no tooltip.
    if (lines.isEmpty())
        return {};
    // Each text is escaped before joining, so the <br/> separators stay markup while page texts
    // cannot become markup; white-space:pre keeps the double spaces between fields.
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br/>")) +
           QStringLiteral("</p>");
}

} // namespace app
