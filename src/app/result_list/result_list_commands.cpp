/*
 * Builds the result list's context menu and keyboard shortcuts. Each command is a QAction added
 * both to the view, so its shortcut works there, and to the menu. Commands act on the rows the
 * view has selected, in list order. Copying fills the clipboard, opening goes through the system
 * shell, and export, history and checking are handed to their own modules. The suffix keys used
 * for domains and export are built once, on first use, and shared. The lambdas hold the window and
 * the model by reference, and their connections end with the view.
 */
#include "app/result_list/result_list_commands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

#include <algorithm>
#include <memory>

#include "app/result_list/export_command.h"
#include "app/result_list/history_commands.h"
#include "app/result_list/list_check.h"
#include "app/result_list/list_command_texts.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "platform/shell.h"
#include "results/export_formats.h"
#include "results/site_deduplicate.h"

namespace app {

namespace {

namespace texts = list_command_texts;

// Up to ten addresses open straight away; eleven or more ask first.
constexpr int open_without_asking = 10;

// Sorted so that copying and opening follow list order rather than the order of clicks; without a
// selection model the result is empty.
std::vector<int> selected_rows(const QTreeView& view) {
    std::vector<int> rows;
    if (!view.selectionModel())
        return rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Plain text only: nothing on the clipboard that a program could read as markup.
void set_clipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QAction* add_command(QTreeView& view, QMenu& menu, const std::string& gbk_text, QList<QKeySequence> keys) {
    auto* action = new QAction(gbk_to_qstring(gbk_text), &view);
    action->setObjectName(gbk_to_qstring(gbk_text));
    action->setShortcuts(keys);
    // The shortcuts work only while the focus is in the view or its children, so Ctrl+C elsewhere
    // in the window keeps its usual meaning.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view.addAction(action);
    menu.addAction(action);
    return action;
}

} // namespace

// One address per line with CR LF after each, the last line included; no rows give an empty text.
QString addresses_text(const ResultListModel& list, const std::vector<int>& rows) {
    QString text;
    for (int row : rows)
        text += gbk_to_qstring(list.row(row).site_url) + QStringLiteral("\r\n");
    return text;
}

// The rows are gathered as GBK and converted once at the end.
QString whole_rows_text(const ResultListModel& list, const std::vector<int>& rows) {
    std::string text;
    for (int row : rows)
        results::append_whole_row(text, list.row(row));
    return gbk_to_qstring(text);
}

void open_addresses(QWidget* parent, const ResultListModel& list, const std::vector<int>& rows) {
    // Copies first: a harvest may add rows while the question is open or a browser starts.
    std::vector<std::string> addresses;
    for (int row : rows)
        addresses.push_back(list.row(row).site_url);
    const auto open_all = [addresses = std::move(addresses)] {
        for (const auto& address : addresses)
            platform::open_with_shell(address);
    };
    // For example, 10 selected rows open at once, while 11 ask "将在浏览器中打开 11 个网址，确定吗？".
    if (rows.size() <= open_without_asking) {
        open_all();
        return;
    }
    const QString question = gbk_to_qstring(texts::open_many_before()) + QString::number(rows.size()) +
                             gbk_to_qstring(texts::open_many_after());
    // The answer comes later through the callback, which holds its own copy of open_all and the
    // addresses.
    ask_yes_no(parent, gbk_to_qstring(tool_texts::information_caption()), question, [open_all](bool yes) {
        if (yes)
            open_all();
    });
}

void install_result_list_commands(MainWindow& window) {
    QTreeView& view = window.result_view();
    ResultListModel& list = window.results();
    auto* menu = new QMenu(&view);
    menu->setObjectName(QStringLiteral("超级列表框1_菜单"));
    // The system's suffix list, read on first use rather than at every start.
    // Shared with the exports under way, whose threads may outlive the menu.
    const auto loaded = std::make_shared<std::shared_ptr<const results::DomainKeys>>();
    const auto keys = [loaded] {
        if (!*loaded)
            *loaded = std::make_shared<const results::DomainKeys>();
        return *loaded;
    };

    QObject::connect(add_command(view, *menu, texts::copy_addresses(), {QKeySequence(Qt::CTRL | Qt::Key_C)}),
                     &QAction::triggered, &view,
                     [&view, &list] { set_clipboard(addresses_text(list, selected_rows(view))); });
    QObject::connect(add_command(view, *menu, texts::copy_rows(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}),
                     &QAction::triggered, &view,
                     [&view, &list] { set_clipboard(whole_rows_text(list, selected_rows(view))); });
    QObject::connect(add_command(view, *menu, texts::select_all(), {QKeySequence(Qt::CTRL | Qt::Key_A)}),
                     &QAction::triggered, &view, [&view] { view.selectAll(); });
    QObject::connect(
        add_command(view, *menu, texts::open_addresses(), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}),
        &QAction::triggered, &view, [&window, &view, &list] { open_addresses(&window, list, selected_rows(view)); });
    QObject::connect(&view, &QAbstractItemView::doubleClicked, &view,
                     [&window, &view, &list](const QModelIndex& index) {
                         if (index.isValid())
                             open_addresses(&window, list, selected_rows(view));
                     });
    menu->addSeparator();
    // list.rows() is handed over as a copy. The checks go along only while their columns are
    // shown.
    QObject::connect(add_command(view, *menu, texts::export_rows(), {QKeySequence(Qt::CTRL | Qt::Key_E)}),
                     &QAction::triggered, &view, [&window, &list, keys] {
                         // A snapshot of the checks too: answers go on arriving while the file is written.
                         export_results(&window, list.rows(), window.config().run.program_dir, keys(),
                                        list.checks_shown() ? std::optional(list.checks()) : std::nullopt);
                     });
    QObject::connect(add_command(view, *menu, texts::export_history(), {}), &QAction::triggered, &view,
                     [&window] { export_history_command(window); });
    QObject::connect(add_command(view, *menu, texts::clear_history(), {}), &QAction::triggered, &view,
                     [&window] { clear_history_command(window); });
    menu->addSeparator();
    // Like Deduplicate: nothing shown, neither 标签1 nor result_count touched.
    QObject::connect(add_command(view, *menu, texts::deduplicate_by_site(), {QKeySequence(Qt::CTRL | Qt::Key_D)}),
                     &QAction::triggered, &view,
                     [&list, keys] { list.keep_rows(results::rows_to_keep_by_site(list.rows(), *keys())); });
    QObject::connect(
        add_command(view, *menu, texts::deduplicate_by_domain(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}),
        &QAction::triggered, &view,
        [&list, keys] { list.keep_rows(results::rows_to_keep_by_domain(list.rows(), *keys())); });
    menu->addSeparator();
    // The check of the selected rows' sites, or of every row's when none is selected.
    const auto check_rows = [&window, &view, &list](bool recheck) {
        std::vector<int> rows = selected_rows(view);
        if (rows.empty())
            for (int row = 0; row < list.row_count(); ++row)
                rows.push_back(row);
        std::vector<std::string> sites;
        sites.reserve(rows.size());
        for (int row : rows)
            sites.push_back(list.row(row).site_url);
        // An empty list starts nothing.
        if (!sites.empty())
            window.list_check().start(sites, window.history(), recheck);
    };
    QAction* check_sites = add_command(view, *menu, texts::check_sites(), {});
    QAction* recheck_sites = add_command(view, *menu, texts::recheck_sites(), {});
    QObject::connect(check_sites, &QAction::triggered, &view, [check_rows] { check_rows(false); });
    QObject::connect(recheck_sites, &QAction::triggered, &view, [check_rows] { check_rows(true); });
    // Both check actions are disabled when a check starts and enabled again when
    // running_changed(false) arrives from ended().
    QObject::connect(&window.list_check(), &ListCheck::running_changed, &view, [check_sites, recheck_sites](bool running) {
        check_sites->setEnabled(!running);
        recheck_sites->setEnabled(!running);
    });
    // Rows whose site was not checked stay: nothing says they cannot be reached.
    QObject::connect(add_command(view, *menu, texts::keep_reachable(), {}), &QAction::triggered, &view, [&list] {
        // One flag per row, in row order.
        std::vector<bool> keep(static_cast<std::size_t>(list.row_count()));
        for (std::size_t row = 0; row < keep.size(); ++row) {
            const results::CheckCells* check = list.check_of(list.row(static_cast<int>(row)));
            keep[row] = !check || check->reachable;
        }
        list.keep_rows(keep);
    });
    menu->addSeparator();
    QObject::connect(add_command(view, *menu, texts::open_folder(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}),
                     &QAction::triggered, &view,
                     [&window] { platform::open_with_shell(window.config().run.program_dir); });

    // With CustomContextMenu the view emits a point in viewport coordinates, which is mapped to
    // the screen before the popup is shown.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, menu,
                     [&view, menu](const QPoint& at) { menu->popup(view.viewport()->mapToGlobal(at)); });
}

} // namespace app
