#pragma once

#include <QUrl>

#include <optional>

// The process handbook: an HTML page per interface language among the
// application's resources ("Prozess-Handbuch-de.html", "Prozess-Handbuch-en.html").
namespace ProcessHandbook {

// The page of the interface language ("de" for German, "en" for any other),
// else the German page; none when neither exists.
std::optional<QUrl> url();
std::optional<QUrl> url(const QString &languageCode, const QString &resourcesPath);

} // namespace ProcessHandbook
