#include "app/startup/app_identity.h"

#include <QApplication>
#include <QIcon>

namespace app {

const char* application_id() {
    return SITEHARVEST_APP_ID;
}

const char* application_version() {
    return SITEHARVEST_VERSION;
}

void set_application_name() {
    // No organisation name: the data folder is then ~/.local/share/siteharvest.
    QCoreApplication::setApplicationName(QStringLiteral("siteharvest"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(application_version()));
}

void set_application_identity() {
    set_application_name();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(application_id()));
    // The PNGs rendered from the SVG at build time, built in: Qt reads SVG only with a
    // plug-in the tool does not otherwise need.
    QIcon icon;
    icon.addFile(QStringLiteral(":/siteharvest/icon-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/siteharvest/icon-256.png"), QSize(256, 256));
    QApplication::setWindowIcon(icon);
}

} // namespace app
