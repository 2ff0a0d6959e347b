/*
 * Builds the main window's controls at fixed form positions and wires them to the run controller,
 * the site check, the long-tail commands and the result list. The constructor works in order:
 * members, controls, events, runs, list commands, long-tail commands, and last
 * main_window_created, which may hold input until take_input. Run state reaches the widgets only
 * through RunController signals, and the buttons' enabled state is worked out again from
 * runs_.buttons() and the check's running flag. Closing goes through ask_before_close, whose
 * answer may come before or after closeEvent returns. Drops of local files load into 编辑框3.
 */
#include "app/window/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "app/result_list/list_check.h"
#include "app/result_list/result_list_commands.h"
#include "app/result_list/result_tools.h"
#include "app/services/long_tail_commands.h"
#include "app/services/search_rules.h"
#include "app/services/suggestion_services.h"
#include "app/window/box_text.h"
#include "app/window/close_question.h"
#include "app/window/engine_choice.h"
#include "app/window/gbk_qstring.h"
#include "app/window/input_hold.h"
#include "app/window/notes_window.h"
#include "app/window/progress_bar.h"
#include "app/window/run_report_view.h"
#include "app/window/ui_texts.h"
#include "platform/memory_trim.h"
#include "platform/shell.h"
#include "platform/ui_hand_over.h"

namespace app {

namespace {

// Sets the form name and geometry and returns the same pointer, so making, placing and storing a
// control fit in one expression.
template <typename Widget> Widget* place(Widget* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    return widget;
}

// An empty gbk gives an empty label, as with 标签1 and 标签8, which are filled later.
QLabel* make_label(QWidget* parent, const char* name, const std::string& gbk, QRect geometry) {
    auto* label = place(new QLabel(parent), name, geometry);
    // Labels may show texts from the network: never let Qt read them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(gbk_to_qstring(gbk));
    return label;
}

QPushButton* make_button(QWidget* parent, const char* name, const std::string& gbk, QRect geometry) {
    auto* button = place(new QPushButton(parent), name, geometry);
    button->setText(gbk_to_qstring(gbk));
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* make_list_box(QWidget* parent, const char* name, QRect geometry) {
    auto* box = place(new QPlainTextEdit(parent), name, geometry);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

QLineEdit* make_line_box(QWidget* parent, const char* name, const std::string& gbk, QRect geometry) {
    auto* box = place(new QLineEdit(parent), name, geometry);
    box->setText(gbk_to_qstring(gbk));
    return box;
}

// Only local-file URLs count. Null mime data, no URLs or only remote ones give an empty list,
// which the drag handlers take as a refusal.
QStringList local_files(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

// Member order matters: runs_, close_decision_ and list_check_ are all built on results_, which is
// declared before them.
MainWindow::MainWindow(AppConfig config, MainWindowHooks hooks, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), hooks_(std::move(hooks)), runs_(config_.run, results_),
      close_decision_(results_, runs_), list_check_(std::make_unique<ListCheck>(results_)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(gbk_to_qstring(ui_texts::window_caption()));
    // A fixed size and absolute child geometry: there is no layout, so each control keeps its form
    // rectangle.
    setFixedSize(781, 565);
    move(50, 50);
    build_controls();
    connect_events();
    connect_runs();
    install_result_list_commands(*this);
    // The lambda asks for the engines at each use, so a later change of 按钮_引擎 reaches later
    // expansions. Although it is parented to the window, the destructor deletes it before the
    // children go.
    long_tail_commands_ = new LongTailCommands(
        *long_tail_box_, *main_keyword_box_, *run_report_,
        [this] { return suggestion_services(engine_choice_->chosen(), config_); }, config_.expansion_pace, this);
    // Last, so that the input hold and the version check start with every control and connection
    // in place.
    main_window_created();
}

MainWindow::~MainWindow() {
    // The history outlives the window in the runs' threads: it tells the window nothing more.
    if (history_)
        history_->on_problem(nullptr);
    // Removes the application-wide filter before any child widget is destroyed.
    input_hold_.reset();
    // The check ends before the list it writes to.
    list_check_.reset();
    // A long-tail command ends before the boxes and the report it writes to.
    delete long_tail_commands_;
    long_tail_commands_ = nullptr;
    // The view goes with the window's children, after the model member: let go of it first.
    result_view_->setModel(nullptr);
}

void MainWindow::build_controls() {
    make_label(this, "标签3", ui_texts::long_tail_heading(), {8, 40, 120, 24});
    long_tail_box_ = make_list_box(this, "编辑框1", {8, 72, 112, 336});
    make_label(this, "标签_主关键词列表", ui_texts::main_keyword_heading(), {144, 40, 104, 24});
    main_keyword_box_ = make_list_box(this, "编辑框3", {136, 72, 120, 336});
    status_label_ = make_label(this, "标签1", {}, {272, 16, 480, 40});
    // Word wrap lets long status texts break inside the label's 480 by 40 area.
    status_label_->setWordWrap(true);

    result_view_ = place(new QTreeView(this), "超级列表框1", {264, 64, 504, 376});
    result_view_->setModel(&results_);
    result_view_->setRootIsDecorated(false);
    result_view_->setItemsExpandable(false);
    result_view_->setUniformRowHeights(true);
    result_view_->setAllColumnsShowFocus(true);
    // Whole rows are selected, several at once, and no editing starts from the view.
    result_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    result_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    result_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column does not stretch; the first three get 50, 250 and 200 pixels, which is 500
    // of the view's 504.
    result_view_->header()->setStretchLastSection(false);
    result_view_->setColumnWidth(0, 50);
    result_view_->setColumnWidth(1, 250);
    result_view_->setColumnWidth(2, 200);

    make_label(this, "标签4", ui_texts::pages_heading(), {0, 416, 64, 24});
    pages_box_ = make_line_box(this, "编辑框2", ui_texts::default_pages(), {72, 416, 64, 28});
    search_button_ = make_button(this, "按钮_搜索", ui_texts::search_caption(), {152, 416, 48, 28});
    pause_button_ = make_button(this, "按钮_暂停", ui_texts::pause_caption(), {200, 416, 48, 28});
    stop_button_ = make_button(this, "按钮_停止", ui_texts::stop_caption(), {152, 448, 48, 32});
    save_button_ = make_button(this, "按钮_保存", ui_texts::save_caption(), {200, 448, 48, 32});
    deduplicate_button_ = make_button(this, "按钮1", ui_texts::deduplicate_caption(), {24, 456, 80, 24});
    progress_bar_ = place(new ProgressBar(this), "进度条1", {264, 456, 504, 48});
    make_label(this, "标签2", ui_texts::threads_heading(), {8, 496, 48, 32});
    thread_count_box_ = make_line_box(this, "编辑框4", {}, {64, 496, 88, 24});
    engine_choice_ = place(new EngineChoice(this), "按钮_引擎", {160, 490, 92, 22});
    only_new_box_ =
        place(new QCheckBox(gbk_to_qstring(ui_texts::only_new()), this), "选择框_只采新网址", {160, 514, 92, 22});
    make_label(this, "标签5", ui_texts::current_version_heading(), {288, 519, 56, 16});
    current_version_label_ = make_label(this, "标签6", ui_texts::current_version(), {352, 518, 48, 16});
    make_label(this, "标签7", ui_texts::latest_version_heading(), {456, 512, 56, 24});
    latest_version_label_ = make_label(this, "标签8", {}, {528, 519, 48, 16});
    notes_button_ = make_button(this, "按钮2", ui_texts::notes_caption(), {608, 512, 144, 24});
    run_report_ = place(new RunReportView(this), "运行报告", {8, 541, 765, 20});

    // Period 0 as in the form: they never fire on their own.
    version_timer_ = new QTimer(this);
    version_timer_->setObjectName(QStringLiteral("时钟1"));
    version_timer_->setInterval(0);
    second_timer_ = new QTimer(this);
    second_timer_->setObjectName(QStringLiteral("时钟2"));
    second_timer_->setInterval(0);
}

void MainWindow::connect_events() {
    // The bool that save returns is dropped here; the close question is what uses it.
    connect(save_button_, &QPushButton::clicked, this, &MainWindow::save);
    connect(deduplicate_button_, &QPushButton::clicked, this, [this] { deduplicate_results(results_); });
    connect(notes_button_, &QPushButton::clicked, this,
            [this] { show_notes_window(this, config_.home_url, config_.subscribe_url, config_.run.program_dir); });
    // Looked up at each change: with no expand_keywords hook the box only holds text.
    connect(main_keyword_box_, &QPlainTextEdit::textChanged, this, [this] {
        if (hooks_.expand_keywords)
            hooks_.expand_keywords(*this);
    });
    // Files dropped on the edit boxes count as dropped on the window, as with a drop
    // target registered for the whole window.
    for (QWidget* target :
         {static_cast<QWidget*>(long_tail_box_->viewport()), static_cast<QWidget*>(main_keyword_box_->viewport()),
          static_cast<QWidget*>(pages_box_), static_cast<QWidget*>(thread_count_box_)})
        target->installEventFilter(this);
}

void MainWindow::connect_runs() {
    connect(search_button_, &QPushButton::clicked, this, [this] {
        // A rules file that cannot be used stops Search before anything changes.
        std::optional<std::shared_ptr<const harvest::UserRules>> rules =
            read_search_rules(this, config_.run.program_dir);
        // When the rules give nothing, no run starts, but the focus still moves to the view below.
        if (rules)
            runs_.search({.long_tail = box_text(*long_tail_box_),
                          .thread_count = box_text(*thread_count_box_),
                          .user_rules = std::move(*rules),
                          .engines = engine_choice_->chosen(),
                          .only_new = only_new_box_->isChecked()});
        // Search is disabled now, and Qt would hand the focus to the next button
        // (去重复), where a stray Space or Enter would act.
        result_view_->setFocus(Qt::OtherFocusReason);
    });
    connect(pause_button_, &QPushButton::clicked, &runs_, &run::RunController::pause);
    connect(stop_button_, &QPushButton::clicked, &runs_, &run::RunController::stop);
    // Gives the controller the default pages text before any edit; after that, each change is
    // passed on.
    runs_.set_pages_text(box_text(*pages_box_));
    connect(pages_box_, &QLineEdit::textChanged, this, [this] { runs_.set_pages_text(box_text(*pages_box_)); });

    connect(&runs_, &run::RunController::buttons_changed, this, &MainWindow::show_command_buttons);
    connect(&runs_, &run::RunController::status_changed, this, &MainWindow::set_status);
    connect(&runs_, &run::RunController::progress_maximum_changed, progress_bar_, &ProgressBar::set_maximum);
    connect(&runs_, &run::RunController::progress_filled, progress_bar_,
            [bar = progress_bar_] { bar->set_position(bar->maximum_value()); });
    connect(&runs_, &run::RunController::report_changed, run_report_, &RunReportView::show_run);

    // 停止 ends the site check too, and stays enabled while it runs.
    connect(stop_button_, &QPushButton::clicked, list_check_.get(), &ListCheck::stop);
    // Any change in the check's running state works out all four buttons again from the
    // controller's current buttons, so 停止 stays enabled while the check runs.
    connect(list_check_.get(), &ListCheck::running_changed, this,
            [this] { show_command_buttons(runs_.buttons()); });
    connect(list_check_.get(), &ListCheck::progress_changed, run_report_, &RunReportView::show_check);
}

void MainWindow::main_window_created() {
    // The drag handlers and the event filter all test acceptDrops, so this one switch turns drops
    // on for all of them.
    setAcceptDrops(true);
    platform::trim_working_set();
    if (hooks_.check_version) {
        // The hold comes before the hook, so input is blocked from the start of the check until it
        // calls take_input.
        input_hold_ = std::make_unique<InputHold>(*this);
        hooks_.check_version(*this);
    }
}

void MainWindow::use_history(std::shared_ptr<history::SiteHistory> history) {
    // The old history stops calling back before it is replaced. Problems from the new one are
    // posted to the UI thread, because they may come from the runs' threads.
    if (history_)
        history_->on_problem(nullptr);
    history_ = std::move(history);
    runs_.set_history(history_);
    if (history_)
        history_->on_problem([this](const std::string& reason) {
            platform::post_call(this, [this, reason] { history_unusable(reason); });
        });
}

void MainWindow::history_unusable(const std::string& gbk_reason) {
    // Only the first problem in the window's life is shown; later ones are dropped, even from a
    // newer history, because the flag is never cleared.
    if (history_problem_told_)
        return;
    history_problem_told_ = true;
    set_status(ui_texts::history_unusable() + gbk_reason);
    run_report_->show_history_problem(gbk_reason);
}

void MainWindow::take_input() {
    input_hold_.reset();
}

bool MainWindow::save() {
    return save_results(results_, state_.saved_text, state_.results_files, config_.run.program_dir, this);
}

void MainWindow::show_command_buttons(const run::CommandButtons& buttons) {
    search_button_->setEnabled(buttons.search);
    pause_button_->setEnabled(buttons.pause);
    // 停止 is enabled for a run or for a running site check; the null test covers the time after the
    // destructor has reset list_check_.
    stop_button_->setEnabled(buttons.stop || (list_check_ && list_check_->running()));
    save_button_->setEnabled(buttons.save);
}

void MainWindow::set_status(const std::string& gbk) {
    status_label_->setText(gbk_to_qstring(gbk));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (close_decided_) {
        // The question was answered after its close event had returned: this close is its own.
        close_decided_ = false;
        event->accept();
        emit closed();
        return;
    }
    // Ignored unless the decision comes before this handler returns; otherwise the window stays
    // for now.
    event->ignore();
    // A second close while the question is open waits for its answer.
    if (asking_before_close_)
        return;
    asking_before_close_ = true;
    // Decided before ask_before_close returns (no rows, or an answer through the tests'
    // seam): this event closes the window. Decided later: a close of its own does.
    const auto returned = std::make_shared<bool>(false);
    bool close_now = false;
    // close_now is captured by reference. It is written only while this call is still running,
    // because once `returned` is set the callback takes the later branch instead.
    ask_before_close(*this, [this, returned, &close_now](bool may_close) {
        asking_before_close_ = false;
        if (!may_close)
            return;
        if (!*returned) {
            close_now = true;
            return;
        }
        // The flag is set before close(), so the new closeEvent accepts at once without asking
        // again.
        close_decided_ = true;
        close();
    });
    *returned = true;
    if (close_now) {
        event->accept();
        emit closed();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted only with at least one local file; otherwise the drag shows as refused.
    if (acceptDrops() && !local_files(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptDrops() && !local_files(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Any drop is accepted while drops are on, and load_dropped then ignores data without local
    // files.
    if (!acceptDrops())
        return;
    event->acceptProposedAction();
    load_dropped(event->mimeData());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // QDragEnterEvent and QDragMoveEvent derive from QDropEvent, so the cast holds for all three
    // types. Returning true keeps the box from handling the drop itself; drags without local files
    // go on to the box.
    if (acceptDrops() && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!local_files(drop->mimeData()).isEmpty()) {
            drop->acceptProposedAction();
            if (type == QEvent::Drop)
                load_dropped(drop->mimeData());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The files go to 编辑框3, whichever control they were dropped on.
void MainWindow::load_dropped(const QMimeData* mime_data) {
    const QStringList paths = local_files(mime_data);
    if (!paths.isEmpty())
        load_dropped_files(*main_keyword_box_, paths);
}

} // namespace app
