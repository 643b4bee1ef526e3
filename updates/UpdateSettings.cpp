/*
 * Reads the service addresses and the certificate setting from the shared Defaults at each call
 * and keeps no copy here.
 */
#include "UpdateSettings.h"

#include "Defaults.h"

namespace {
QString text(const char *key, const char *fallback)
{
    // A value of another type, or one that is blank after trimming, counts as not set and gives
    // the fallback.
    const QVariant v = Defaults::shared().value(QString::fromLatin1(key));
    const QString s = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
    return s.isEmpty() ? QString::fromLatin1(fallback) : s;
}
} // namespace

namespace UpdateSettings {

QString lookupEndpoint() { return text("updateLookupEndpoint", "https://itunes.apple.com/lookup"); }
QString storePageHost() { return text("updateStorePageHost", "apps.apple.com"); }
QString caskIndexURL() { return text("updateCaskIndexURL", "https://formulae.brew.sh/api/cask.json"); }
QString githubBase() { return text("updateGitHubBase", "https://github.com"); }

QByteArray extraCertificates()
{
    // Bytes pass through unchanged; other types go through their text form, so a missing setting
    // gives an empty array.
    const QVariant v = Defaults::shared().value(QStringLiteral("updateTrustedCertificates"));
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

} // namespace UpdateSettings
