#include "platform/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

#include "platform/utf16_conversion.h"

namespace platform {

void open_with_shell(const std::string& target) {
    // The desktop services need a GUI application; without one there is no browser to ask.
    if (target.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const std::u16string wide = to_utf16(target, CodePage::gbk);
    const QString text = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())).trimmed();
    // Handed to the desktop as an address, never through a shell command line. A folder
    // is a local path first: on Windows "C:/..." would read as an address of scheme "c".
    QUrl url = QDir::isAbsolutePath(text) ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(text);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace platform
