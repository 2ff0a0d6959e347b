/*
 * Builds the usage-notes dialog from labels and buttons at fixed positions, their GBK texts from
 * tool_texts converted to QString, and wires the two buttons to open the stored addresses through
 * the shell. show_notes_window creates it on the heap and shows it application-modal without a
 * local event loop. Qt deletes it when it is closed, so the caller keeps no pointer.
 */
#include "app/window/notes_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "platform/shell.h"

namespace app {

namespace {

// The label is parented to the window, which deletes it, and plain-text format keeps any
// markup-like characters of the text literal.
QLabel* add_label(QWidget* window, const char* name, const std::string& gbk, QRect geometry) {
    auto* label = new QLabel(window);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(gbk_lines_to_qstring(gbk));
    label->setGeometry(geometry);
    return label;
}

QPushButton* add_button(QWidget* window, const char* name, const std::string& gbk, QRect geometry) {
    auto* button = new QPushButton(gbk_to_qstring(gbk), window);
    button->setObjectName(QString::fromUtf8(name));
    // Push buttons in a QDialog are auto-default, so Enter would click one and open a page; this
    // stops Enter from doing that.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

} // namespace

NotesWindow::NotesWindow(std::string home_url, std::string subscribe_url, const std::string& program_dir,
                         QWidget* parent)
    : QDialog(parent), home_url_(std::move(home_url)), subscribe_url_(std::move(subscribe_url)) {
    setWindowTitle(QString());
    // A plain window of the given size: no "?" button, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(507, 275);
    move(50, 50);
    // Rich text holding the plain path, so no character of a folder name is taken as markup.
    setToolTip(Qt::convertFromPlainText(gbk_to_qstring(tool_texts::program_folder_tip() + program_dir)));

    namespace texts = tool_texts;
    add_label(this, "标签2", texts::notes_heading(), {8, 8, 56, 24});
    auto* description = add_label(this, "标签1", texts::notes_description(), {8, 32, 472, 184});
    description->setWordWrap(true);
    auto* tutorial = add_button(this, "按钮2", texts::tutorial_button(), {48, 216, 160, 32});
    auto* subscribe = add_button(this, "按钮1", texts::subscribe_button(), {272, 216, 216, 32});
    // The URL members live as long as the dialog, and with this as context the connections go away
    // when it is deleted.
    connect(tutorial, &QPushButton::clicked, this, [this] { platform::open_with_shell(home_url_); });
    connect(subscribe, &QPushButton::clicked, this, [this] { platform::open_with_shell(subscribe_url_); });
}

void show_notes_window(QWidget* parent, const std::string& home_url, const std::string& subscribe_url,
                       const std::string& program_dir) {
    auto* window = new NotesWindow(home_url, subscribe_url, program_dir, parent);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace app
