#pragma once

// The usage-notes window: a short description of the tool and two buttons that open
// the maker's pages in the user's browser. Controls carry their form names
// (标签2, 标签1, 按钮2, 按钮1) as objectName. Its tooltip names the folder of the
// exclusion and result files.

#include <QDialog>

#include <string>

class QWidget;

namespace app {

class NotesWindow : public QDialog {
    Q_OBJECT
public:
    // The addresses are GBK texts handed to platform::open_with_shell; program_dir is the
    // GBK path of the tool's folder.
    NotesWindow(std::string home_url, std::string subscribe_url, const std::string& program_dir,
                QWidget* parent = nullptr);

private:
    std::string home_url_;
    std::string subscribe_url_;
};

// Opens the usage-notes window, modal, with the given pages, and returns at once; the
// window deletes itself when the user closes it.
void show_notes_window(QWidget* parent, const std::string& home_url, const std::string& subscribe_url,
                       const std::string& program_dir);

} // namespace app
