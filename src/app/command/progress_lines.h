#pragma once

// What a command-line run tells while it runs: on a terminal one line kept up to date
// (keywords done of all, pages, rows, blocked pages, the interval, the time left), else
// one line per keyword done; every line also goes to the log file when there is one.
// Texts are UTF-8.

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>

#include "harvest/run_report.h"

namespace app::command {

class ProgressLines {
public:
    ProgressLines(std::ostream& out, bool terminal, std::ofstream* log);

    // A line said once (a note, the final report): ends the kept-up-to-date line first.
    void say(const std::string& line);
    void report_changed(const harvest::RunReport& report);

private:
    std::string progress_text(const harvest::RunReport& report) const;

    std::ostream& out_;
    const bool terminal_;
    std::ofstream* log_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    int keywords_told_ = 0;
    std::size_t shown_width_ = 0; // of the line kept up to date; 0: none shown
    std::chrono::steady_clock::time_point last_shown_{};
};

} // namespace app::command
