/*
 * Turns each run report into one line of progress text. On a terminal, report_changed rewrites
 * that line in place with '\r', at most about every 100 ms unless a keyword has just been
 * finished. Off a terminal, and in the log, lines appear only when a keyword is finished. say ends
 * any line left open in place before it writes its own line. The estimate of time left is measured
 * from when the object was built.
 */
#include "app/command/progress_lines.h"

#include <cmath>

namespace app::command {

namespace {

// Rounds to whole seconds. Under a minute it shows seconds, under an hour minutes and seconds, and
// beyond that hours and minutes with the seconds dropped: 3725 s gives 3725/3600 = 1 and 3725/60 %
// 60 = 2, so "1 小时 2 分".
std::string duration_text(double seconds) {
    const long long whole = std::llround(seconds);
    if (whole < 60)
        return std::to_string(whole) + " 秒";
    if (whole < 3600)
        return std::to_string(whole / 60) + " 分 " + std::to_string(whole % 60) + " 秒";
    return std::to_string(whole / 3600) + " 小时 " + std::to_string(whole / 60 % 60) + " 分";
}

} // namespace

ProgressLines::ProgressLines(std::ostream& out, bool terminal, std::ofstream* log)
    : out_(out), terminal_(terminal), log_(log) {}

std::string ProgressLines::progress_text(const harvest::RunReport& report) const {
    std::string text = "关键词 " + std::to_string(report.keywords_done) + "/" + std::to_string(report.keywords_total) +
                       " · 页面 " + std::to_string(report.pages) + " · 新增 " + std::to_string(report.rows) +
                       " · 被拦截 " + std::to_string(report.blocked);
    if (report.interval_seconds > 0)
        text += " · 间隔 " + duration_text(report.interval_seconds);
    if (report.wait_seconds > 0)
        text += " · 等待 " + duration_text(report.wait_seconds);
    // No estimate before the first keyword is done (there is no rate yet) or once all are done.
    if (report.keywords_done > 0 && report.keywords_total > report.keywords_done) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        // Each remaining keyword is taken to cost the mean so far: 3 of 10 done in 90 s gives 90/3
        // × 7 = 210 s, shown as "3 分 30 秒".
        const double left = elapsed / report.keywords_done * (report.keywords_total - report.keywords_done);
        text += " · 预计剩余 " + duration_text(left);
    }
    return text;
}

void ProgressLines::say(const std::string& line) {
    // A line is still open in place, so a newline ends it first; without it the said line would
    // overwrite the progress.
    if (shown_width_ > 0) {
        out_ << '\n';
        shown_width_ = 0;
    }
    out_ << line << '\n' << std::flush;
    if (log_)
        *log_ << line << '\n' << std::flush;
}

void ProgressLines::report_changed(const harvest::RunReport& report) {
    // A report counts as a finished keyword only when its count rises above what was told before;
    // the max keeps keywords_told_ from going back if a later report shows fewer.
    const bool keyword_done = report.keywords_done > keywords_told_;
    keywords_told_ = std::max(keywords_told_, report.keywords_done);
    if (terminal_) {
        // About ten times a second at most; a keyword done is shown at once.
        const auto now = std::chrono::steady_clock::now();
        if (!keyword_done && now - last_shown_ < std::chrono::milliseconds(100))
            return;
        last_shown_ = now;
        std::string text = progress_text(report);
        const std::size_t width = text.size();
        // The text is padded to the earlier length so that the '\r' rewrite covers the rest of a
        // longer line; shown_width_ keeps the unpadded length.
        if (width < shown_width_)
            text.append(shown_width_ - width, ' '); // over what the longer line left
        out_ << '\r' << text << std::flush;
        shown_width_ = width;
    }
    if (keyword_done) {
        const std::string text = progress_text(report);
        // The terminal already shows this text in place, so out_ gets a separate line only when it
        // is not a terminal.
        if (!terminal_)
            out_ << text << '\n' << std::flush;
        if (log_)
            *log_ << text << '\n' << std::flush;
    }
}

} // namespace app::command
