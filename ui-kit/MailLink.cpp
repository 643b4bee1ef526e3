/*
 * Builds the support "mailto" address and opens it for QML. The QML calls turn their loose values
 * into optionals, and url() and open() both go through mailURL(), so they use the same address.
 */
#include "MailLink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrlQuery>
#include <QVariant>

#ifndef QUORVEL_SUPPORT_MAIL
#define QUORVEL_SUPPORT_MAIL "support@pelkam.de"
#endif

namespace Support {

QString mailAddress()
{
    // QStringLiteral works at compile time, so the build setting must be a quoted string literal.
    return QStringLiteral(QUORVEL_SUPPORT_MAIL);
}

QUrl mailURL(const std::optional<QString> &subject, const std::optional<QString> &message)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mailAddress());
    if (subject || message) {
        // Each text is percent-encoded before it is added, so "A & B" becomes "A%20%26%20B" and
        // its "&" cannot start a new item.
        QUrlQuery query;
        if (subject)
            query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(*subject)));
        if (message)
            query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(*message)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

} // namespace Support

namespace {
std::optional<QString> given(const QVariant &v)
{
    // Undefined arrives as an invalid variant and null as a null one; both count as not given.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}
} // namespace

QUrl SupportMailQml::url(const QVariant &subject, const QVariant &message) const
{
    return Support::mailURL(given(subject), given(message));
}

bool SupportMailQml::open(const QVariant &subject, const QVariant &message) const
{
    const QUrl u = url(subject, message);
    if (!u.isValid())
        return false;
    // True means that the system accepted the request, not that a mail was sent.
    return QDesktopServices::openUrl(u);
}

QString SupportMailQml::accessibilityLabel() const
{
    return QCoreApplication::translate("MailLink", "E-Mail an %1").arg(Support::mailAddress());
}

#include "moc_MailLink.cpp"
