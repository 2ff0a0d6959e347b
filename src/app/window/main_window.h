#pragma once

// MainWindow: the tool's main window. Every control carries its form name as
// objectName (编辑框1, 按钮_搜索, 超级列表框1, ...) and sits at the place and size of the
// form. Network texts reach the window as plain text only.

#include <QWidget>

#include <functional>
#include <memory>

#include "app/result_list/result_list_model.h"
#include "app/result_list/session_state.h"
#include "app/startup/app_config.h"
#include "history/site_history.h"
#include "run/close_decision.h"
#include "run/run_controller.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeView;

namespace app {

class EngineChoice;
class InputHold;
class ListCheck;
class LongTailCommands;
class MainWindow;
class ProgressBar;
class RunReportView;

// Call points for the services that run from the window's own events. Each window has
// hooks of its own.
struct MainWindowHooks {
    // Runs once from main_window_created and starts the version check: from then on the
    // window is shown and paints but takes no input until the check calls take_input().
    std::function<void(MainWindow&)> check_version;
    // Runs on every change of the main keyword box 编辑框3.
    std::function<void(MainWindow&)> expand_keywords;
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Runs main_window_created before returning.
    explicit MainWindow(AppConfig config, MainWindowHooks hooks = {}, QWidget* parent = nullptr);
    // Ends the window's runs and waits for their threads.
    ~MainWindow() override;

    const AppConfig& config() const { return config_; }
    SessionState& state() { return state_; }
    ResultListModel& results() { return results_; }
    run::RunController& runs() { return runs_; }
    run::CloseDecision& close_decision() { return close_decision_; }
    // 检测网站 of the list's rows; 停止 ends it.
    ListCheck& list_check() { return *list_check_; }

    QPlainTextEdit& long_tail_box() { return *long_tail_box_; }         // 编辑框1
    QPlainTextEdit& main_keyword_box() { return *main_keyword_box_; }   // 编辑框3
    QLineEdit& pages_box() { return *pages_box_; }                      // 编辑框2
    QLineEdit& thread_count_box() { return *thread_count_box_; }        // 编辑框4
    EngineChoice& engine_choice() { return *engine_choice_; }           // 按钮_引擎
    QCheckBox& only_new_box() { return *only_new_box_; }                // 选择框_只采新网址
    QLabel& status_label() { return *status_label_; }                   // 标签1
    QLabel& current_version_label() { return *current_version_label_; } // 标签6
    QLabel& latest_version_label() { return *latest_version_label_; }   // 标签8
    ProgressBar& progress_bar() { return *progress_bar_; }              // 进度条1
    QTreeView& result_view() { return *result_view_; }                  // 超级列表框1
    QPushButton& search_button() { return *search_button_; }            // 按钮_搜索
    QPushButton& pause_button() { return *pause_button_; }              // 按钮_暂停
    QPushButton& stop_button() { return *stop_button_; }                // 按钮_停止
    QPushButton& save_button() { return *save_button_; }                // 按钮_保存
    QTimer& version_timer() { return *version_timer_; }                 // 时钟1
    QTimer& second_timer() { return *second_timer_; }                   // 时钟2
    RunReportView& run_report() { return *run_report_; }                // 运行报告

    // The context menu of 编辑框1 and its commands.
    LongTailCommands& long_tail_commands() { return *long_tail_commands_; }

    // Writes a GBK text to the status line 标签1.
    void set_status(const std::string& gbk);
    // Save's command: writes the list to the next results file; false when nothing was
    // written. The close question saves through it too.
    bool save();

    // The history across runs that Search's runs record and the list's menu exports and
    // clears; null: none. Its first failure is said once in 标签1 and in the report's tooltip.
    void use_history(std::shared_ptr<history::SiteHistory> history);
    const std::shared_ptr<history::SiteHistory>& history() const { return history_; }
    // The history cannot be used (GBK reason): said once in 标签1, and in the report's tooltip.
    void history_unusable(const std::string& gbk_reason);

    // Input is held while the version check has not answered.
    bool takes_input() const { return !input_hold_; }
    void take_input();

signals:
    // The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void connect_events();
    void connect_runs();
    void show_command_buttons(const run::CommandButtons& buttons);
    void main_window_created();
    void load_dropped(const QMimeData* mime_data);

    AppConfig config_;
    MainWindowHooks hooks_;
    SessionState state_;
    ResultListModel results_;
    // After the list: the runs end, and their threads with them, before the list goes.
    run::RunController runs_;
    run::CloseDecision close_decision_;
    // After the list: the check ends, and its thread with it, before the list goes.
    std::unique_ptr<ListCheck> list_check_;

    QPlainTextEdit* long_tail_box_ = nullptr;
    QPlainTextEdit* main_keyword_box_ = nullptr;
    QLineEdit* pages_box_ = nullptr;
    EngineChoice* engine_choice_ = nullptr;
    QCheckBox* only_new_box_ = nullptr;
    QLineEdit* thread_count_box_ = nullptr;
    QLabel* status_label_ = nullptr;
    QLabel* current_version_label_ = nullptr;
    QLabel* latest_version_label_ = nullptr;
    ProgressBar* progress_bar_ = nullptr;
    QTreeView* result_view_ = nullptr;
    QPushButton* search_button_ = nullptr;
    QPushButton* pause_button_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* deduplicate_button_ = nullptr;
    QPushButton* notes_button_ = nullptr;
    QTimer* version_timer_ = nullptr;
    QTimer* second_timer_ = nullptr;
    RunReportView* run_report_ = nullptr;
    LongTailCommands* long_tail_commands_ = nullptr;
    std::unique_ptr<InputHold> input_hold_;
    bool asking_before_close_ = false;
    bool close_decided_ = false; // the close question said Yes or No after its event had returned
    std::shared_ptr<history::SiteHistory> history_;
    bool history_problem_told_ = false;
};

} // namespace app
