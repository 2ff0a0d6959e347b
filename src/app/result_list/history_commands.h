#pragma once

// The result list's menu commands on the history across runs: 导出采集历史… and
// 清空采集历史…. Without a usable history they say so and do nothing.

class QWidget;

namespace app {

class MainWindow;

void export_history_command(MainWindow& window);
// Asks first: a cleared history cannot be brought back.
void clear_history_command(MainWindow& window);

} // namespace app
