#include "site_check/site_target.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include "site_check/check_pattern.h"
#include "site_check/check_texts.h"

namespace site_check {

SiteTarget site_target(std::string_view address) {
    QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())).trimmed();
    SiteTarget target;
    if (text.isEmpty()) {
        target.problem = texts::NOT_AN_ADDRESS;
        return target;
    }
    // "host:8080" is a host and its port; "mailto:x", "javascript:..." have a scheme.
    static const QRegularExpression scheme_first = check_pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9]+(?:[/?#]|$))"));
    if (!scheme_first.match(text).hasMatch())
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        target.problem = texts::NOT_AN_ADDRESS;
        return target;
    }
    // FullyEncoded gives the punycode of a host in Chinese characters; an invalid host
    // (spaces, a bad IPv6 literal, "..") leaves the address invalid or the host empty.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (!url.isValid() || host.isEmpty() || host.startsWith(QLatin1Char('.'))) {
        target.problem = texts::BAD_ADDRESS;
        return target;
    }
    const bool ipv6 = host.contains(QLatin1Char(':'));
    QString home = scheme + QLatin1String("://") + (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    if (url.port() > 0)
        home += QLatin1Char(':') + QString::number(url.port());
    home += QLatin1Char('/');
    target.url = home.toStdString();
    target.host = host.toStdString();
    return target;
}

} // namespace site_check
