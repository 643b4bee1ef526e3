#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// What the application is: version and build, its bundle and resources, the
// interface language of this run and its locale, the maker's web pages and
// the About panel's content.
namespace AppInfo {

// "CFBundleShortVersionString" / "CFBundleVersion" of the information
// dictionary; "–" when missing or not a text.
QString version();
QString build();
// "<version> (Build <build>)".
QString fullVersion();

// The application bundle: the ".app" folder when the executable lies in one
// (Contents/MacOS), else the executable itself.
QString bundlePath();
// The shipped resources: Contents/Resources of a bundle, else the first
// existing of $QUORVEL_RESOURCES, <exe dir>/Resources, <exe dir>/../share/quorvel.
QString resourcesPath();
// The information dictionary: Contents/Info.plist of a bundle, else the
// resource ":/Info.plist", else the application version set on the Qt
// application object.
QVariantMap infoDictionary();

// The interface language of this run ("de" or "en"), chosen once at first use
// from "AppleLanguages" in the defaults, else the system's languages; "de"
// when none of them is available.
QString languageCode();
// The locale that goes with the language: the current locale when it speaks
// that language, "en_CA" for English, else the language's own locale.
QLocale languageLocale();
QLocale languageLocale(const QString &code, const QLocale &current);
// The first of `preferred` (codes such as "en-US", "de_AT", "fr") whose
// language is available; "de" when none is.
QString preferredLocalization(const QStringList &preferred,
                              const QStringList &available = {QStringLiteral("de"), QStringLiteral("en")});

QUrl websiteURL();
QUrl imprintURL();
QUrl privacyURL();
QUrl termsURL();

// Overrides for tests (std::nullopt / empty restores the real value; for the
// language code it also forgets the choice made for this run).
void setBundlePathForTesting(const QString &path);
void setResourcesPathForTesting(const QString &path);
void setInfoDictionaryForTesting(const std::optional<QVariantMap> &info);
void setLanguageCodeForTesting(const std::optional<QString> &code);

// One run of the About panel's credits.
struct CreditRun
{
    QString text;
    bool bold = false;
    int pointSize = 11;
    bool secondary = false;  // secondary label colour, else label colour
    QUrl link;
    bool operator==(const CreditRun &) const = default;
};

struct AboutContent
{
    QString applicationName;     // "Quorvel"
    QString applicationVersion;  // version()
    QString version;             // "Build <build>"
    QList<CreditRun> credits;    // every run centred
    // The credits as centred rich text (for a Qt Quick Text), in the label
    // and secondary label colours given (CSS colour names or #rrggbb).
    QString creditsHtml(const QString &labelColor = QStringLiteral("#1d1d1f"),
                        const QString &secondaryColor = QStringLiteral("#86868b")) const;
};

AboutContent aboutContent();

// Brings the application forward and asks for the About panel
// (AboutPanel::showRequested).
void showAboutPanel();

} // namespace AppInfo

// The About panel as an observable request: the shell shows its window when
// showRequested fires. Main thread only.
class AboutPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT FINAL)
    Q_PROPERTY(QString applicationVersion READ applicationVersion CONSTANT FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)

public:
    static AboutPanel &shared();

    QString applicationName() const { return AppInfo::aboutContent().applicationName; }
    QString applicationVersion() const { return AppInfo::aboutContent().applicationVersion; }
    QString version() const { return AppInfo::aboutContent().version; }
    Q_INVOKABLE QString creditsHtml(const QString &labelColor, const QString &secondaryColor) const
    {
        return AppInfo::aboutContent().creditsHtml(labelColor, secondaryColor);
    }

    Q_INVOKABLE void show();

signals:
    void showRequested();

private:
    AboutPanel() = default;
};
