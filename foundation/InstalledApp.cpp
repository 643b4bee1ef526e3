/*
 * Builds the record of an installed application from its bundle on disk and works out where it was
 * installed from. fromBundle() reads Info.plist, lays the localized display name over it, and adds
 * the signing team, the source and the last launch. detectSource() tries its signs in a fixed
 * order and asks for the Homebrew casks last. Those come from a list that the whole process shares
 * under one lock and that is read again after a minute.
 */
#include "AppRecords.h"

#include "AppInfo.h"
#include "Clock.h"
#include "CodeSignature.h"
#include "Paths.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Looks at the entry itself, so a symbolic link counts even when its target is gone.
bool existsAt(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Yields a value only if the key holds a real string. A number or a list under the key is treated
// like a missing key instead of being converted to text.
std::optional<QString> textAt(const QVariantMap &dict, const QString &key)
{
    const QVariant v = dict.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

// The localized InfoPlist.strings of the bundle in the language this run
// speaks, else the bundle's development language, else English.
QVariantMap localizedInfo(const QString &bundle, const QVariantMap &info)
{
    const QString resources = bundle + QStringLiteral("/Contents/Resources/");
    QStringList languages{AppInfo::languageCode()};
    if (auto region = textAt(info, QStringLiteral("CFBundleDevelopmentRegion")))
        languages << *region;
    languages << QStringLiteral("en") << QStringLiteral("English") << QStringLiteral("Base");
    for (const QString &language : std::as_const(languages)) {
        // The development region comes from the bundle's own Info.plist. A value with a slash or a
        // leading dot could point outside the Resources folder once it is part of the path, so it
        // is passed over.
        if (language.isEmpty() || language.contains(QLatin1Char('/')) || language.startsWith(QLatin1Char('.')))
            continue;
        const QByteArray bytes = PropertyList::readRegularFile(
            resources + language + QStringLiteral(".lproj/InfoPlist.strings"), 1 << 20);
        // The first language whose file decodes is used alone. Keys it lacks are not looked up in
        // the later languages; for the display name the caller then turns to Info.plist.
        if (auto strings = PropertyList::decodeStrings(bytes))
            return *strings;
    }
    return {};
}

// The date the system recorded as the last launch: a timespec (seconds and
// nanoseconds, little-endian 64-bit each) in an extended attribute.
std::optional<QDateTime> lastUsedDate(const QString &bundle)
{
    unsigned char raw[16];
    const ssize_t n = ::lgetxattr(QFile::encodeName(bundle).constData(), "user.com.apple.lastuseddate#PS", raw,
                                  sizeof raw);
    // Also covers -1, which is returned for a missing attribute or one larger than the buffer.
    if (n < 8)
        return std::nullopt;
    qint64 seconds = 0;
    // Starts at the highest byte, since the value is stored lowest byte first: the bytes 00 01
    // followed by six zeros give 256.
    for (int i = 7; i >= 0; --i)
        seconds = (seconds << 8) | raw[i];
    qint64 nanos = 0;
    // With 8 to 15 bytes only the seconds are usable, and the nanoseconds stay 0.
    if (n >= 16) {
        for (int i = 15; i >= 8; --i)
            nanos = (nanos << 8) | raw[i];
    }
    // A time at or before the epoch and nanoseconds of a full second or more are not believed, so
    // the launch date stays unknown.
    if (seconds <= 0 || nanos < 0 || nanos >= 1000000000)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanos / 1000000, Qt::UTC);
}

QStringList pieces(const QString &bundleID)
{
    return bundleID.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

// The cask cache: one lock for the process, the listing time on the clock.
QMutex caskLock;
// The monotonic time of the listing in milliseconds, and the tokens found. This and caskClock are
// touched only with caskLock held; a null caskClock stands for the system clock.
std::optional<QPair<qint64, QSet<QString>>> caskCache;
const Clock *caskClock = nullptr;

} // namespace

std::optional<InstalledApp> InstalledApp::fromBundle(const QString &url)
{
    struct stat st{};
    // stat() follows links, so a symbolic link to a bundle folder is accepted.
    if (url.isEmpty() || ::stat(QFile::encodeName(url).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    // Drops a trailing slash, without which the last path section, used for the name below, would
    // be empty. The record itself keeps the path as it was given.
    const QString bundle = QDir::cleanPath(url);
    // An unreadable Info.plist becomes an empty dictionary, which then fails the identifier check.
    // An application without an identifier gives no record.
    const QVariantMap info =
        PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap());
    const std::optional<QString> identifier = textAt(info, QStringLiteral("CFBundleIdentifier"));
    if (!identifier || identifier->isEmpty())
        return std::nullopt;

    InstalledApp app;
    app.url = url;
    app.bundleID = *identifier;
    const QVariantMap localized = localizedInfo(bundle, info);
    const QString displayKey = QStringLiteral("CFBundleDisplayName");
    if (auto name = textAt(localized, displayKey))
        app.name = *name;
    else if (auto name = textAt(info, displayKey))
        app.name = *name;
    else
        app.name = bundle.section(QLatin1Char('/'), -1).remove(QStringLiteral(".app"));
    app.buildVersion = textAt(info, QStringLiteral("CFBundleVersion"));
    app.version = textAt(info, QStringLiteral("CFBundleShortVersionString"));
    if (!app.version)
        app.version = app.buildVersion;
    app.executableName = textAt(info, QStringLiteral("CFBundleExecutable"));
    // The name becomes part of a path, so one with a slash is not followed out of Contents/MacOS.
    // The team identifier is then left unset.
    if (app.executableName && !app.executableName->isEmpty() && !app.executableName->contains(QLatin1Char('/')))
        app.teamID = CodeSignature::teamIdentifier(bundle + QStringLiteral("/Contents/MacOS/") + *app.executableName);
    app.source = detectSource(url, app.bundleID);
    app.lastUsed = lastUsedDate(bundle);
    return app;
}

InstalledApp::Source InstalledApp::detectSource(const QString &url, const QString &bundleID)
{
    const QString bundle = QDir::cleanPath(url);
    // The receipt goes before every other sign, so an application from Apple that carries one
    // counts as App Store, not as Apple.
    if (existsAt(bundle + QStringLiteral("/Contents/_MASReceipt/receipt")))
        return Source::appStore;
    const QString lower = bundleID.toLower();
    if (lower.endsWith(QLatin1String("-setapp")))
        return Source::setapp;
    if (Paths::macPath(bundle).contains(QLatin1String("/Applications/Setapp/")))
        return Source::setapp;
    if (lower.startsWith(QLatin1String("com.apple.")))
        return Source::apple;
    // Guesses the cask token from the bundle's name: "Visual Studio Code.app" becomes
    // "visual-studio-code", and "Foo 2.1.app" loses its extension, then its inner dot, and becomes
    // "foo-21". A cask whose token differs from this form is not recognised.
    QString token = bundle.section(QLatin1Char('/'), -1);
    const qsizetype dot = token.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        token.truncate(dot);
    token = token.toLower().replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char('.'));
    if (HomebrewCasks::installedTokens().contains(token))
        return Source::homebrew;
    return Source::other;
}

QString InstalledApp::label(Source source)
{
    switch (source) {
    case Source::appStore: return QCoreApplication::translate("InstalledApp", "App Store");
    case Source::setapp: return QStringLiteral("Setapp");
    case Source::homebrew: return QStringLiteral("Homebrew");
    case Source::apple: return QCoreApplication::translate("InstalledApp", "von Apple");
    // This source has no label; the empty string tells callers that there is nothing to show.
    case Source::other: break;
    }
    return {};
}

QString InstalledApp::explanation(Source source)
{
    switch (source) {
    case Source::appStore:
        return QCoreApplication::translate(
            "InstalledApp",
            "Aus dem Mac App Store installiert (erkannt am Kaufbeleg in der App). Updates kommen über den App "
            "Store; nach dem Deinstallieren lässt sie sich dort unter „Gekauft“ jederzeit wieder laden. Zum "
            "Entfernen fragt macOS meist nach deinem Admin-Passwort, weil App-Store-Apps dem System gehören.");
    case Source::setapp:
        return QCoreApplication::translate("InstalledApp",
                                           "Über Setapp installiert. Setapp verwaltet Updates und Lizenz – nach "
                                           "dem Deinstallieren lässt sie sich dort wieder laden.");
    case Source::homebrew:
        return QCoreApplication::translate("InstalledApp",
                                           "Mit Homebrew installiert. Nach dem Deinstallieren hier ggf. auch in "
                                           "Homebrew austragen: „brew uninstall --cask …“.");
    case Source::apple:
        return QCoreApplication::translate("InstalledApp",
                                           "App von Apple. Lässt sich meist über den App Store wieder laden.");
    case Source::other: break;
    }
    return {};
}

std::optional<QString> InstalledApp::vendorPrefix() const
{
    const QStringList p = pieces(bundleID);
    // Two pieces are not enough to tell the vendor from the application: "com.example.app" gives
    // "com.example", while "com.example" gives nothing. Empty pieces do not count, so "com..app"
    // has two.
    if (p.size() < 3)
        return std::nullopt;
    return p.at(0) + QLatin1Char('.') + p.at(1);
}

std::optional<QString> InstalledApp::vendorName() const
{
    const QStringList p = pieces(bundleID);
    if (p.size() < 3)
        return std::nullopt;
    return p.at(1);
}

namespace HomebrewCasks {

QSet<QString> installedTokens()
{
    // Held during the listing as well, so threads that arrive meanwhile wait and then take the
    // fresh result instead of reading the folders again.
    QMutexLocker locker(&caskLock);
    const Clock &clock = caskClock ? *caskClock : Clock::system();
    const qint64 now = clock.monotonicMs();
    // A list read at 5000 ms is served up to 64999 ms and read again from 65000 ms on.
    if (caskCache && now - caskCache->first < 60000)
        return caskCache->second;
    QSet<QString> tokens;
    // Homebrew's default places on Apple silicon and on Intel Macs. A folder that is missing adds
    // nothing, and an empty result is cached like any other.
    for (const char *folder : {"/opt/homebrew/Caskroom", "/usr/local/Caskroom"}) {
        const QStringList names =
            QDir(Paths::system(QLatin1String(folder))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        for (const QString &name : names)
            tokens.insert(name.toLower());
    }
    caskCache = qMakePair(now, tokens);
    return tokens;
}

void resetCache()
{
    QMutexLocker locker(&caskLock);
    caskCache.reset();
}

void setClockForTesting(const Clock *clock)
{
    QMutexLocker locker(&caskLock);
    // The clock is not owned and must outlive its use here; null goes back to the system clock.
    // The cache has to go too, because its time was taken from the former clock and cannot be
    // compared with the new one.
    caskClock = clock;
    caskCache.reset();
}

} // namespace HomebrewCasks
