/*
 * Looks for the handbook page on disk at every call, caching nothing, and returns it as a local
 * file URL.
 */
#include "ProcessHandbook.h"

#include "AppInfo.h"

#include <QDir>
#include <QFileInfo>

namespace ProcessHandbook {

std::optional<QUrl> url(const QString &languageCode, const QString &resourcesPath)
{
    // The match is exact: "de_AT" would try the English page first.
    const QString language = languageCode == QLatin1String("de") ? QStringLiteral("de") : QStringLiteral("en");
    const QDir dir(resourcesPath);
    // "fr" tries en, then de; "de" merely checks its page twice.
    for (const QString &lang : {language, QStringLiteral("de")}) {
        const QString page = dir.filePath(QStringLiteral("Prozess-Handbuch-%1.html").arg(lang));
        if (QFileInfo(page).isFile())
            return QUrl::fromLocalFile(page);
    }
    return std::nullopt;
}

std::optional<QUrl> url() { return url(AppInfo::languageCode(), AppInfo::resourcesPath()); }

} // namespace ProcessHandbook
