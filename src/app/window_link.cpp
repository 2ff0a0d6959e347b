/*
 * Carries out harvest::RunWindow calls for a worker by running each read or write inside
 * platform::run_on_ui_thread. The lambdas capture by reference, so they depend on that call having
 * finished before it returns. The window is held by a QPointer and read on the UI thread, so each
 * call finds out there whether the window still exists.
 */
#include "app/window_link.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/box_text.h"
#include "app/main_window.h"
#include "app/progress_bar.h"
#include "app/run_report_view.h"
#include "app/ui_texts.h"
#include "platform/event_pump.h"

namespace app {

namespace {

// text stays empty when the window is gone.
template <typename Read> std::string read_on_ui_thread(const QPointer<MainWindow>& window, Read read) {
    std::string text;
    platform::run_on_ui_thread([&] {
        if (MainWindow* alive = window.data())
            text = read(*alive);
    });
    return text;
}

} // namespace

WindowLink::WindowLink(QPointer<MainWindow> window, std::shared_ptr<SessionState> state)
    : window_(std::move(window)), state_(std::move(state)) {}

bool WindowLink::window_alive() {
    bool alive = false;
    // The QPointer is checked on the UI thread, where widgets are destroyed, so it is not read
    // while the window is being torn down.
    platform::run_on_ui_thread([&] { alive = !window_.isNull(); });
    return alive;
}

std::string WindowLink::long_tail_text() const {
    return read_on_ui_thread(window_, [](MainWindow& window) { return box_text(window.long_tail_box()); });
}

std::string WindowLink::thread_count_text() const {
    return read_on_ui_thread(window_, [](MainWindow& window) { return box_text(window.thread_count_box()); });
}

std::string WindowLink::pages_text() {
    return read_on_ui_thread(window_, [](MainWindow& window) { return box_text(window.pages_box()); });
}

void WindowLink::set_progress_maximum(int maximum) {
    platform::run_on_ui_thread([&] {
        if (MainWindow* window = window_.data())
            window->progress_bar().set_maximum(maximum);
    });
}

void WindowLink::add_row(const results::ResultRow& row) {
    platform::run_on_ui_thread([&] {
        MainWindow* window = window_.data();
        if (!window)
            return;
        ResultListModel& list = window->results();
        ResultRow shown = row;
        // The index is the count before appending: the first row gets "0", the second "1".
        shown.index_text = std::to_string(list.row_count());
        list.append_row(std::move(shown));
        const std::string rows = std::to_string(list.row_count());
        // result_count holds the count after appending.
        state_->result_count.set(rows);
        ProgressBar& bar = window->progress_bar();
        // Each added row shows the bar full at whatever maximum set_progress_maximum gave.
        bar.set_position(bar.maximum_value());
        window->set_status(ui_texts::status_running() + rows + ui_texts::count_suffix());
    });
}

void WindowLink::show_report(const harvest::RunReport& report) {
    platform::run_on_ui_thread([&] {
        if (MainWindow* window = window_.data())
            window->run_report().show_run(report);
    });
}

} // namespace app
