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

constexpr int open_without_asking = 10;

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
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view.addAction(action);
    menu.addAction(action);
    return action;
}

} // namespace

QString addresses_text(const ResultListModel& list, const std::vector<int>& rows) {
    QString text;
    for (int row : rows)
        text += gbk_to_qstring(list.row(row).site_url) + QStringLiteral("\r\n");
    return text;
}

QString whole_rows_text(const ResultListModel& list, const std::vector<int>& rows) {
    std::string text;
    for (int row : rows)
        results::append_whole_row(text, list.row(row));
    return gbk_to_qstring(text);
}

void open_addresses(QWidget* parent, const ResultListModel& list, const std::vector<int>& rows) {
    if (rows.size() > open_without_asking) {
        const QString question = gbk_to_qstring(texts::open_many_before()) + QString::number(rows.size()) +
                                 gbk_to_qstring(texts::open_many_after());
        if (!ask_yes_no(parent, gbk_to_qstring(tool_texts::information_caption()), question))
            return;
    }
    // Copies first: a harvest may add rows while a browser starts.
    std::vector<std::string> addresses;
    for (int row : rows)
        addresses.push_back(list.row(row).site_url);
    for (const auto& address : addresses)
        platform::open_with_shell(address);
}

void install_result_list_commands(MainWindow& window) {
    QTreeView& view = window.result_view();
    ResultListModel& list = window.results();
    auto* menu = new QMenu(&view);
    menu->setObjectName(QStringLiteral("超级列表框1_菜单"));
    // The system's suffix list, read on first use rather than at every start.
    const auto loaded = std::make_shared<std::unique_ptr<results::DomainKeys>>();
    const auto keys = [loaded]() -> const results::DomainKeys& {
        if (!*loaded)
            *loaded = std::make_unique<results::DomainKeys>();
        return **loaded;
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
    QObject::connect(add_command(view, *menu, texts::export_rows(), {QKeySequence(Qt::CTRL | Qt::Key_E)}),
                     &QAction::triggered, &view, [&window, &list, keys] {
                         export_results(&window, list.rows(), window.config().run.program_dir, keys());
                     });
    QObject::connect(add_command(view, *menu, texts::export_history(), {}), &QAction::triggered, &view,
                     [&window] { export_history_command(window); });
    QObject::connect(add_command(view, *menu, texts::clear_history(), {}), &QAction::triggered, &view,
                     [&window] { clear_history_command(window); });
    menu->addSeparator();
    // Like Deduplicate: nothing shown, neither 标签1 nor result_count touched.
    QObject::connect(add_command(view, *menu, texts::deduplicate_by_site(), {QKeySequence(Qt::CTRL | Qt::Key_D)}),
                     &QAction::triggered, &view,
                     [&list, keys] { list.keep_rows(results::rows_to_keep_by_site(list.rows(), keys())); });
    QObject::connect(
        add_command(view, *menu, texts::deduplicate_by_domain(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}),
        &QAction::triggered, &view,
        [&list, keys] { list.keep_rows(results::rows_to_keep_by_domain(list.rows(), keys())); });
    menu->addSeparator();
    QObject::connect(add_command(view, *menu, texts::open_folder(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}),
                     &QAction::triggered, &view,
                     [&window] { platform::open_with_shell(window.config().run.program_dir); });

    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, menu,
                     [&view, menu](const QPoint& at) { menu->popup(view.viewport()->mapToGlobal(at)); });
}

} // namespace app
