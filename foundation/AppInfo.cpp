/*
 * Works out what the application is, where its files lie and which language it speaks; a test
 * override, where set, wins. The lookups build on each other: the executable's path gives the
 * bundle, the bundle gives the information dictionary and the resources, and the dictionary gives
 * the version and build in the About content. One mutex guards the overrides and the language
 * choice. That choice is kept for the run, while paths and dictionary are worked out again on each
 * call. The About content is a list of text runs that can be turned into HTML, and the panel is
 * opened by a signal.
 */
#include "AppInfo.h"

#include "Defaults.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// Settings of the product.
const QString kWebsiteHost = QStringLiteral("pelkam.de");
const QString kMakerName = QStringLiteral("Pelkam");
const QString kResponsiblePerson;  // shown after the maker's name when set
const QString kDash = QStringLiteral("–");

// An empty path or an unset optional means "not overridden". Every field is read and written under
// the mutex, which is not recursive: a function holding it must not call another one here that
// locks it.
struct Overrides
{
    QMutex mutex;
    QString bundlePath;
    QString resourcesPath;
    std::optional<QVariantMap> info;
    std::optional<QString> languageCode;
    std::optional<QString> chosenLanguage;  // computed once per run
};

Overrides &overrides()
{
    static Overrides o;
    return o;
}

QString textValue(const QVariantMap &info, const char *key)
{
    const QVariant v = info.value(QLatin1StringView(key));
    // Only a real text counts: a build stored as the number 42 gives the dash, not "42", while an
    // empty text is returned as it is.
    if (v.typeId() != QMetaType::QString)
        return kDash;
    return v.toString();
}

QString executablePath()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// The ".app" folder around Contents/MacOS/<exe>, or empty.
QString enclosingBundle(const QString &exe)
{
    QDir dir = QFileInfo(exe).absoluteDir();
    // Each cdUp() moves `dir` one level up, so the order of the tests matters: for
    // /Applications/X.app/Contents/MacOS/x they see "MacOS", "Contents" and "X.app" in turn, and
    // `dir` ends on the bundle itself.
    if (dir.dirName() != QLatin1String("MacOS") || !dir.cdUp() || dir.dirName() != QLatin1String("Contents")
        || !dir.cdUp() || !dir.dirName().endsWith(QLatin1String(".app")))
        return {};
    return dir.absolutePath();
}

QString languageOf(const QString &code)
{
    QString c = code.trimmed();
    // Cuts at the first separator, so "de_AT.UTF-8" becomes "de" and "EN-us" becomes "en".
    const qsizetype cut = c.indexOf(QRegularExpression(QStringLiteral("[-_@.]")));
    if (cut >= 0)
        c.truncate(cut);
    return c.toLower();
}

QString creditSeparator() { return QStringLiteral("  ·  "); }

} // namespace

namespace AppInfo {

QVariantMap infoDictionary()
{
    {
        // The lock ends with this block, because bundlePath() below takes the same mutex and would
        // deadlock if it were still held.
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        if (o.info)
            return *o.info;
    }
    auto readPlist = [](const QString &file) -> std::optional<QVariantMap> {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        QVariant root;
        // A file that does not decode, or whose root is not a dictionary, counts as missing, so
        // the next source is tried.
        if (!Defaults::decodePlist(f.readAll(), &root) || root.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        return root.toMap();
    };
    const QString bundle = bundlePath();
    if (bundle.endsWith(QLatin1String(".app"))) {
        if (auto info = readPlist(bundle + QStringLiteral("/Contents/Info.plist")))
            return *info;
    }
    if (auto info = readPlist(QStringLiteral(":/Info.plist")))
        return *info;
    // The last resort knows no build, so build() then gives the dash and fullVersion() reads like
    // "1.2 (Build –)".
    QVariantMap info;
    if (QCoreApplication::instance() && !QCoreApplication::applicationVersion().isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), QCoreApplication::applicationVersion());
    return info;
}

QString version() { return textValue(infoDictionary(), "CFBundleShortVersionString"); }

QString build() { return textValue(infoDictionary(), "CFBundleVersion"); }

QString fullVersion()
{
    // Both values go in with one arg() call, so a "%2" inside the version text would not be taken
    // for a place marker.
    return QCoreApplication::translate("AppInfo", "%1 (Build %2)").arg(version(), build());
}

QString bundlePath()
{
    {
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        if (!o.bundlePath.isEmpty())
            return o.bundlePath;
    }
    const QString exe = executablePath();
    const QString bundle = enclosingBundle(exe);
    return bundle.isEmpty() ? exe : bundle;
}

QString resourcesPath()
{
    {
        Overrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        if (!o.resourcesPath.isEmpty())
            return o.resourcesPath;
    }
    // Inside a bundle the path is returned without checking that it exists, and the environment
    // variable is not consulted.
    const QString bundle = bundlePath();
    if (bundle.endsWith(QLatin1String(".app")))
        return bundle + QStringLiteral("/Contents/Resources");
    const QString exeDir = QFileInfo(executablePath()).absolutePath();
    QStringList candidates;
    const QString env = qEnvironmentVariable("QUORVEL_RESOURCES");
    if (!env.isEmpty())
        candidates << env;
    // cleanPath() resolves the ".." in the text alone: /opt/q/bin gives /opt/q/share/quorvel.
    candidates << exeDir + QStringLiteral("/Resources") << QDir::cleanPath(exeDir + QStringLiteral("/../share/quorvel"));
    for (const QString &c : std::as_const(candidates)) {
        if (QFileInfo(c).isDir())
            return c;
    }
    // Reached when no candidate is a folder, so callers can get a path that does not exist.
    return exeDir + QStringLiteral("/Resources");
}

QString preferredLocalization(const QStringList &preferred, const QStringList &available)
{
    // The order of `preferred` decides, not that of `available`: "fr-FR", "en-US", "de" gives
    // "en". The entries of `available` must be bare lower-case codes, since only the preferred
    // side is normalised.
    for (const QString &entry : preferred) {
        const QString lang = languageOf(entry);
        if (available.contains(lang))
            return lang;
    }
    return QStringLiteral("de");
}

QString languageCode()
{
    Overrides &o = overrides();
    // Held through the whole choice, so two threads asking first at the same time get the same
    // language.
    QMutexLocker lock(&o.mutex);
    if (o.languageCode)
        return *o.languageCode;
    if (!o.chosenLanguage) {
        // Fixed for the whole run, as the platform picks the localization once
        // at start; "AppleLanguages" takes effect from the next start.
        QStringList preferred;
        const QVariant stored = Defaults::shared().value(PrefKey::appleLanguages);
        for (const QVariant &v : stored.toList()) {
            if (v.typeId() == QMetaType::QString)
                preferred << v.toString();
        }
        // The system's languages count only when no text entry is stored. A stored list with just
        // "fr" does not fall through to them but ends at "de".
        if (preferred.isEmpty())
            preferred = QLocale::system().uiLanguages();
        o.chosenLanguage = preferredLocalization(preferred);
    }
    return *o.chosenLanguage;
}

QLocale languageLocale(const QString &code, const QLocale &current)
{
    // Keeps the user's region where the language fits: with "de" a current de_CH stays, while a
    // current en_US is replaced by the locale for "de".
    if (QLocale::languageToCode(current.language()) == code)
        return current;
    if (code == QLatin1String("en"))
        return QLocale(QStringLiteral("en_CA"));
    return QLocale(code);
}

QLocale languageLocale() { return languageLocale(languageCode(), QLocale()); }

QUrl websiteURL() { return QUrl(QStringLiteral("https://%1/").arg(kWebsiteHost)); }
QUrl imprintURL() { return QUrl(QStringLiteral("https://%1/impressum.html").arg(kWebsiteHost)); }
QUrl privacyURL() { return QUrl(QStringLiteral("https://%1/apps/legal/quorvel-datenschutz").arg(kWebsiteHost)); }
QUrl termsURL() { return QUrl(QStringLiteral("https://%1/apps/legal/nutzungsbedingungen").arg(kWebsiteHost)); }

// Also steers infoDictionary() and resourcesPath(), which start from bundlePath() unless they have
// an override of their own.
void setBundlePathForTesting(const QString &path)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().bundlePath = path;
}

void setResourcesPathForTesting(const QString &path)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().resourcesPath = path;
}

// An empty map is still an override and makes version() and build() give the dash; only
// std::nullopt brings back the real lookup.
void setInfoDictionaryForTesting(const std::optional<QVariantMap> &info)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().info = info;
}

void setLanguageCodeForTesting(const std::optional<QString> &code)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().languageCode = code;
    overrides().chosenLanguage.reset();  // the next read chooses afresh
}

AboutContent aboutContent()
{
    AboutContent c;
    c.applicationName = QStringLiteral("Quorvel");
    c.applicationVersion = version();
    c.version = QCoreApplication::translate("AppInfo", "Build %1").arg(build());

    const QString makerLine =
        kResponsiblePerson.isEmpty() ? kMakerName : kMakerName + QStringLiteral(" · ") + kResponsiblePerson;
    auto run = [](const QString &text, bool bold, int size, bool secondary, const QUrl &link = {}) {
        return CreditRun{text, bold, size, secondary, link};
    };
    // The runs are joined without anything between them, so separators and line breaks have to be
    // part of the texts.
    c.credits = {
        run(QCoreApplication::translate("AppInfo", "Entwickelt von "), false, 11, false),
        run(makerLine, true, 11, false),
        run(QStringLiteral("\n"), false, 11, false),
        run(kWebsiteHost, false, 11, false, websiteURL()),
        run(creditSeparator(), false, 11, false),
        run(QCoreApplication::translate("AppInfo", "Impressum"), false, 11, false, imprintURL()),
        run(creditSeparator(), false, 11, false),
        run(QCoreApplication::translate("AppInfo", "Datenschutz"), false, 11, false, privacyURL()),
        run(creditSeparator(), false, 11, false),
        run(QCoreApplication::translate("AppInfo", "Nutzungsbedingungen"), false, 11, false, termsURL()),
        run(QStringLiteral("\n\n")
                + QCoreApplication::translate("AppInfo", "Quorvel ist ein unabhängiges Produkt von Pelkam und steht in keiner Verbindung zu "
                     "Apple Inc. Apple hat es weder geprüft noch unterstützt oder empfiehlt es."),
            false, 10, true),
        run(QStringLiteral("\n")
                + QCoreApplication::translate("AppInfo", "Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, "
                     "iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad und Siri sind Marken von Apple "
                     "Inc., eingetragen in den USA und weiteren Ländern und Regionen. Sie werden nur genannt, "
                     "um zu beschreiben, womit das Produkt zusammenarbeitet."),
            false, 10, true),
        run(QCoreApplication::translate("AppInfo", "\n\nSchrift: Quicksand von The Quicksand Project Authors, lizenziert unter der "
               "SIL Open Font License 1.1."),
            false, 10, true),
    };
    return c;
}

QString AboutContent::creditsHtml(const QString &labelColor, const QString &secondaryColor) const
{
    QString html = QStringLiteral("<div align=\"center\">");
    for (const CreditRun &r : credits) {
        // Escaping comes before the line breaks and tags are put in; the other way round, the
        // markup would be escaped too and show up as text.
        QString text = r.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (r.bold)
            text = QStringLiteral("<b>%1</b>").arg(text);
        if (!r.link.isEmpty())
            text = QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(r.link.toString(QUrl::FullyEncoded).toHtmlEscaped(), text);
        // The text is filled in last, so a percent sign in it cannot be replaced by a later arg().
        html += QStringLiteral("<span style=\"font-size:%1pt;%2\">%3</span>")
                    .arg(r.pointSize)
                    .arg(QStringLiteral("color:%1;").arg(r.secondary ? secondaryColor : labelColor))
                    .arg(text);
    }
    html += QStringLiteral("</div>");
    return html;
}

void showAboutPanel() { AboutPanel::shared().show(); }

} // namespace AppInfo

AboutPanel &AboutPanel::shared()
{
    // Created once on first use and not deleted here, so no destructor runs after the application
    // object is gone.
    static AboutPanel *instance = [] {
        auto *p = new AboutPanel;
        // The first call may come from a worker thread; moving the panel gives it the
        // application's thread all the same. Without an application object it stays on the thread
        // that created it.
        if (QCoreApplication *app = QCoreApplication::instance())
            p->moveToThread(app->thread());
        return p;
    }();
    return *instance;
}

// Only sends the request: with nothing connected to the signal, no window appears.
void AboutPanel::show() { emit showRequested(); }

#include "moc_AppInfo.cpp"
