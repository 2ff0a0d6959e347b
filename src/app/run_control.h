#pragma once

// Search, Pause and Stop, and the dispatcher thread of a run that hands the long-tail
// keywords to the harvest worker one after another.

#include <QPointer>

#include <memory>
#include <string>

#include "app/session_state.h"
#include "harvest/harvest_keyword.h"

namespace app {

class MainWindow;

// Handlers of 按钮_搜索, 按钮_暂停 and 按钮_停止; UI thread.
void start_search(MainWindow& window);
void pause_search(MainWindow& window);
void stop_search(MainWindow& window);

// What a dispatcher works with. It shares the session state, so the state outlives
// the window; the window itself it reaches only through the UI thread, and a run whose
// window is gone ends at the next keyword.
struct DispatcherSetup {
    std::shared_ptr<SessionState> state;
    QPointer<MainWindow> window;
    std::string search_host;
    std::string program_dir;
    harvest::RunSettings settings;
    std::shared_ptr<const harvest::UserRules> user_rules = {}; // read when Search was pressed
};

// Body of a dispatcher thread: one run over the long-tail list of the window.
void run_dispatcher(const DispatcherSetup& setup);

// The status texts of Pause and Stop for a given result_count.
std::string paused_status(const std::string& result_count);
std::string stopped_status(const std::string& result_count);

} // namespace app
