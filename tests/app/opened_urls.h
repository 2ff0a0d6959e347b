#pragma once

// Receives the addresses the desktop services would open, instead of a browser.
// QTextBrowser's setSource(QUrl) slot lets it serve as a URL handler without moc.

#include <QDesktopServices>
#include <QStringList>
#include <QTextBrowser>

namespace app_test {

class OpenedUrls : public QTextBrowser {
public:
    OpenedUrls() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "setSource");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "setSource");
    }
    ~OpenedUrls() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QStringList urls;

protected:
    void doSetSource(const QUrl& url, QTextDocument::ResourceType) override { urls << url.toString(); }
};

} // namespace app_test
