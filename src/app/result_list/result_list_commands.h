#pragma once

// The result list's context menu and shortcuts: copy, select all, open, export,
// deduplicate by site or domain, open the results folder. Each item is also a
// shortcut while the list has focus.

#include <QString>

#include <vector>

class QWidget;

namespace app {

class MainWindow;
class ResultListModel;

// Adds the menu (object name 超级列表框1_菜单) and its actions to the window's list.
void install_result_list_commands(MainWindow& window);

// Clipboard texts of the given rows (indices in list order): every line ends in CR LF,
// as in the results files. A whole row is 序号, 网址 and 标题 between tabs; a field
// holding a tab, a line break or a quote is quoted as spreadsheets read it back.
QString addresses_text(const ResultListModel& list, const std::vector<int>& rows);
QString whole_rows_text(const ResultListModel& list, const std::vector<int>& rows);

// Opens the rows' addresses in the browser; more than 10 at once asks first.
void open_addresses(QWidget* parent, const ResultListModel& list, const std::vector<int>& rows);

} // namespace app
