#pragma once

// A dispatcher's way to the main window: every read and write is carried out on the
// UI thread, and the caller goes on only when it has been made. Once the window is
// gone, reads give empty texts and writes do nothing.

#include <QPointer>

#include <memory>
#include <string>

#include "app/session_state.h"
#include "harvest/run_keywords.h"

namespace app {

class MainWindow;

class WindowLink : public harvest::RunWindow {
public:
    WindowLink(QPointer<MainWindow> window, std::shared_ptr<SessionState> state);

    bool window_alive() override;
    std::string long_tail_text() const;    // 编辑框1, CR LF lines
    std::string thread_count_text() const; // 编辑框4
    std::string pages_text() override;     // 编辑框2
    void set_progress_maximum(int maximum) override;

    // The five steps of adding a row in one visit to the UI thread, so that no handler
    // ever sees a row half made: append the row with its insertion index, set
    // result_count, show the progress bar full, write the running status text.
    void add_row(const results::ResultRow& row) override;
    // Hands the run's report to 运行报告.
    void show_report(const harvest::RunReport& report) override;

private:
    QPointer<MainWindow> window_;
    std::shared_ptr<SessionState> state_;
};

} // namespace app
