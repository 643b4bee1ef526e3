/*
 * Finds out about updates from the files and feeds of the apps' own updaters. electronFeed() turns
 * an app's YAML settings into a feed address, and electronRelease() picks a version and a fitting
 * download from a feed's body. pendingUpdate() instead looks on disk for an update that is already
 * staged. The YAML functions share forEachLine() and keyLine(), which return views into the
 * caller's bytes, so those bytes must outlive the pass. An empty answer means that nothing usable
 * was found.
 */
#include "BundleInspector.h"

#include "FeedLimits.h"
#include "Paths.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Strips spaces and tabs only. A carriage return stays, which is why electronRelease() cuts it off
// before it takes a line apart.
QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Strips whole runs of either quote from both ends without pairing them. A value of nothing but
// quotes becomes empty, and keyLine() then treats it as missing.
QByteArrayView trimQuotes(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == '"' || text.front() == '\''))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == '"' || text.back() == '\''))
        text.chop(1);
    return text;
}

// Calls `visit` with each line of `bytes` (split at line feeds, the feeds
// dropped) until it answers false. No list of lines is built: a body of
// millions of blank lines costs nothing.
template<typename Visit>
void forEachLine(QByteArrayView bytes, Visit visit)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView line = end < 0 ? bytes : bytes.first(end);
        // "a\n\nb" gives "a", an empty line and "b". A feed at the very end leaves nothing over,
        // so no extra empty line follows it.
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        if (!visit(line))
            return;
    }
}

// The key and value of a flat "key: value" line; none for a nested, list or blank one.
std::optional<std::pair<QByteArrayView, QByteArrayView>> keyLine(QByteArrayView line)
{
    if (line.isEmpty() || line.front() == ' ' || line.front() == '-')
        return std::nullopt;
    // Split at the first colon, so a url value keeps its own colons. The line version: '1.2.3'
    // gives the pair version and 1.2.3.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const QByteArrayView key = trimBlanks(line.first(colon));
    const QByteArrayView value = trimQuotes(trimBlanks(line.sliced(colon + 1)));
    // A line such as "files:", which only opens a nested block, has no value and is dropped here.
    if (key.isEmpty() || value.isEmpty())
        return std::nullopt;
    return std::pair{key, value};
}

// The text of a UTF-8 file without its byte-order mark; none when it is not UTF-8.
std::optional<QByteArrayView> utf8Text(QByteArrayView bytes)
{
    // Left in place, the mark would become part of the first key, and that key would match no
    // name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (!bytes.isValidUtf8())
        return std::nullopt;
    return bytes;
}

// The bundle at `path` when its identifier is `bundleID` and it names a short version.
std::optional<QString> stagedVersion(const QString &bundlePath, const QString &bundleID)
{
    const auto info = PropertyList::readDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"));
    // The identifier must be the app's own, or some other bundle lying in the folder would be
    // reported as its update.
    if (!info || PropertyList::string(*info, QStringLiteral("CFBundleIdentifier")) != bundleID)
        return std::nullopt;
    const QString version = PropertyList::string(*info, QStringLiteral("CFBundleShortVersionString"));
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

// A file that is not JSON, or whose top is an array, gives none, just as empty content does.
std::optional<QJsonObject> jsonObject(const QString &path)
{
    const QJsonDocument doc = QJsonDocument::fromJson(PropertyList::readRegularFile(path));
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Looks under the bundle's file name without its last suffix ("Foo Bar.app" becomes "Foo Bar"),
// not under its identifier as the other two readers do.
std::optional<PendingUpdate> spotifyStyle(const InstalledApp &app, const QString &home)
{
    const QString name = QFileInfo(app.url).completeBaseName();
    const auto object = jsonObject(home + QStringLiteral("/Library/Application Support/") + name
                                   + QStringLiteral("/PersistentCache/Update/update.json"));
    if (!object || !object->value(u"version_to").isString())
        return std::nullopt;
    // The path is optional: without one the version is believed as it stands. One that is named
    // must exist, so that notes about a download since removed do not count.
    const QJsonValue path = object->value(u"update_path");
    if (path.isString() && !QFileInfo::exists(path.toString()))
        return std::nullopt;
    return PendingUpdate{object->value(u"version_to").toString(), QCoreApplication::translate("BundleInspector", "Updater der App")};
}

// The state file is read as JSON in spite of its plist suffix. It only tells where the new bundle
// lies; the version comes from that bundle's Info.plist.
std::optional<PendingUpdate> shipIt(const InstalledApp &app, const QString &home)
{
    const auto object =
        jsonObject(home + QStringLiteral("/Library/Caches/") + app.bundleID + QStringLiteral(".ShipIt/ShipItState.plist"));
    if (!object || !object->value(u"updateBundleURL").isString())
        return std::nullopt;
    const QUrl url(object->value(u"updateBundleURL").toString());
    // The bundle is read from disk, so an address that is not a local file is of no use.
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const auto version = stagedVersion(url.toLocalFile(), app.bundleID);
    if (!version)
        return std::nullopt;
    return PendingUpdate{*version, QCoreApplication::translate("BundleInspector", "Updater der App (Squirrel)")};
}

std::optional<PendingUpdate> sparkleStaged(const InstalledApp &app, const QString &home)
{
    const QString root =
        home + QStringLiteral("/Library/Caches/") + app.bundleID + QStringLiteral("/org.sparkle-project.Sparkle/Installation");
    // Breadth by level down to the fourth below the folder; packages are not entered.
    QStringList level = {root};
    // The first round lists the folder itself, so the fourth lists folders three below it:
    // Installation/a/b/c/X.app is still found, one level deeper is not. A missing folder lists
    // nothing and ends the search after one round.
    for (int depth = 1; depth <= 4 && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString &folder : level) {
            const QFileInfoList entries =
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
            for (const QFileInfo &entry : entries) {
                // Tested before the folder check, so an app with another identifier is passed over
                // and not searched inside. Of several matches the shallowest wins, then the first
                // by name.
                if (entry.suffix() == u"app") {
                    if (const auto version = stagedVersion(entry.filePath(), app.bundleID))
                        return PendingUpdate{*version, QCoreApplication::translate("BundleInspector", "Sparkle – wird beim Beenden installiert")};
                    continue;
                }
                // Links are not followed, as they could lead out of the folder or back into it.
                if (entry.isDir() && !entry.isSymLink() && !entry.isBundle())
                    next.append(entry.filePath());
            }
        }
        level = next;
    }
    return std::nullopt;
}

} // namespace

namespace BundleInspector {

QHash<QString, QString> simpleYAML(const QString &text)
{
    // Needs a name of its own: the views handed to the callback point into these bytes. The hash
    // gets copies, and of a repeated key the last value stays.
    const QByteArray bytes = text.toUtf8();
    QHash<QString, QString> values;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (const auto pair = keyLine(line))
            values.insert(QString::fromUtf8(pair->first), QString::fromUtf8(pair->second));
        return true;
    });
    return values;
}

std::optional<QUrl> electronFeed(const QString &ymlPath, const QString &githubBase)
{
    const QByteArray bytes = PropertyList::readRegularFile(ymlPath);
    const auto text = utf8Text(bytes);
    if (bytes.isEmpty() || !text)
        return std::nullopt;
    // Only the keys read here are kept.
    QHash<QString, QString> yaml;
    forEachLine(*text, [&](QByteArrayView line) {
        const auto pair = keyLine(line);
        if (pair)
            for (const char *key : {"channel", "provider", "url", "owner", "repo"})
                if (pair->first == key)
                    yaml.insert(QString::fromLatin1(key), QString::fromUtf8(pair->second));
        return true;
    });
    // Without a channel the file is latest-mac.yml; with channel beta it is beta-mac.yml.
    const QString channel = yaml.value(QStringLiteral("channel"), QStringLiteral("latest"));
    const QString provider = yaml.value(QStringLiteral("provider"));
    const QString file = channel + QStringLiteral("-mac.yml");
    if (provider == u"generic") {
        QUrl url(yaml.value(QStringLiteral("url")), QUrl::StrictMode);
        // A missing url key ends here too, because an empty QUrl is not valid.
        if (!url.isValid() || url.scheme() != u"https")
            return std::nullopt;
        QString path = url.path();
        // The url names a folder. The slash keeps its last part apart from the file name: /app
        // becomes /app/latest-mac.yml and not /applatest-mac.yml.
        if (!path.endsWith(u'/'))
            path += u'/';
        url.setPath(path + file);
        return url;
    }
    if (provider == u"github") {
        const QString owner = yaml.value(QStringLiteral("owner")), repo = yaml.value(QStringLiteral("repo"));
        // Both parts are needed for the address, which has the form
        // base/owner/repo/releases/latest/download/latest-mac.yml.
        if (owner.isEmpty() || repo.isEmpty())
            return std::nullopt;
        QString base = githubBase;
        if (!base.endsWith(u'/'))
            base += u'/';
        const QUrl url(base + owner + u'/' + repo + QStringLiteral("/releases/latest/download/") + file,
                       QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

// Answers none with `failure` set when a bound is passed, and none with `failure` untouched when
// the body is not UTF-8 or has no version. The caller should therefore clear `failure` beforehand.
// A release that does not suit this Mac is still an answer, with a message in place of the
// download.
std::optional<ElectronRelease> electronRelease(const QByteArray &body, const QUrl &feed, const MacFacts &mac, QString *failure)
{
    const auto text = utf8Text(body);
    if (!text)
        return std::nullopt;
    // One pass over the lines keeps only what is read: the two values and
    // the download names, each bounded.
    QString version, minimumText;
    QStringList names;
    qsizetype namesText = 0;
    std::optional<QString> refusal;
    // A value as text; past the bound nothing (and the feed refused). A
    // UTF-8 character takes at most three bytes per UTF-16 unit, so a value
    // is only decoded once it may fit.
    const auto field = [&](QByteArrayView bytes) {
        const QString value = bytes.size() <= 3 * FeedLimits::maxField ? QString::fromUtf8(bytes) : QString();
        if (bytes.size() > 3 * FeedLimits::maxField || value.size() > FeedLimits::maxField) {
            refusal = FeedLimits::fieldTooLong();
            return QString();
        }
        return value;
    };
    forEachLine(*text, [&](QByteArrayView line) {
        // Release feeds written on Windows end their lines with CR LF; the CR
        // must not stay in the version or the download's name.
        if (line.endsWith('\r'))
            line.chop(1);
        if (const auto pair = keyLine(line)) {
            // Only unindented lines give a pair, so a version nested deeper in the feed cannot
            // replace the release's own.
            QString *target = pair->first == "version"                ? &version
                              : pair->first == "minimumSystemVersion" ? &minimumText
                                                                      : nullptr;
            if (target)
                *target = field(pair->second);
        }
        // keyLine() refuses indented lines and list items, so the download names are picked out
        // here. The six bytes cut off are those of "- url:".
        const QByteArrayView trimmed = trimBlanks(line);
        if (trimmed.startsWith("- url:")) {
            const QString name = field(trimQuotes(trimBlanks(trimmed.sliced(6))));
            // Checked in this order so that an overlong field keeps its own reason. The name is
            // appended only once the count and the running total of characters both allow it.
            if (!refusal && names.size() >= FeedLimits::maxItems)
                refusal = FeedLimits::tooManyItems();
            else if (!refusal && (namesText += name.size()) > FeedLimits::maxText)
                refusal = FeedLimits::tooMuchText();
            else if (!refusal)
                names.append(name);
        }
        // Ends the pass at the first refusal; the rest of the body is not looked at.
        return !refusal;
    });
    if (refusal) {
        if (failure)
            *failure = *refusal;
        return std::nullopt;
    }
    if (version.isEmpty())
        return std::nullopt;
    // Decided before a download is chosen, as none would run here. A minimum that does not parse
    // sets no limit.
    if (const auto minimum = VersionNumber::parse(minimumText); minimum && mac.macOSVersion < *minimum)
        return ElectronRelease{version, std::nullopt,
                               QCoreApplication::translate("BundleInspector", "Version %1 braucht macOS %2 oder neuer.").arg(version, minimum->description())};
    const QStringList intelWords = {"x64", "x86_64", "intel"};
    const auto hasAny = [](const QString &name, const QStringList &words) {
        return std::any_of(words.begin(), words.end(), [&](const QString &w) { return name.contains(w); });
    };
    // Tells whether any name states a processor. If none does, the names say nothing about fitness
    // and each stays a candidate.
    const bool marked = std::any_of(names.begin(), names.end(), [&](const QString &n) {
        return n.toLower().contains(u"arm64") || hasAny(n.toLower(), intelWords);
    });
    QStringList candidates;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        // With App-arm64.dmg and App-x64.dmg, an Apple silicon Mac keeps the first and an Intel
        // Mac the second. A universal download fits both.
        if (!marked || lower.contains(u"universal")
            || (mac.isAppleSilicon ? lower.contains(u"arm64") : hasAny(lower, intelWords)))
            candidates.append(name);
    }
    if (candidates.isEmpty())
        return ElectronRelease{version, std::nullopt,
                               QCoreApplication::translate("BundleInspector", "Version %1 gibt es nicht für diesen Mac (%2).").arg(version, mac.processorName())};
    // The first candidate is the fallback, for instance when there are only zip files.
    QString chosen = candidates.first();
    for (const char *ending : {".dmg", ".pkg"}) {
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const QString &n) { return n.toLower().endsWith(QLatin1String(ending)); });
        if (it != candidates.end()) {
            chosen = *it;
            // Without this the .pkg round would replace a .dmg already found.
            break;
        }
    }
    std::optional<QUrl> download;
    if (chosen.startsWith(u"https://")) {
        if (const QUrl url(chosen, QUrl::StrictMode); url.isValid())
            download = url;
    } else {
        // A relative name takes the place of the feed's last path part: for a feed at
        // /releases/latest-mac.yml, App.dmg becomes /releases/App.dmg. Scheme and host stay those
        // of the feed.
        QUrl url = feed;
        QString path = url.path();
        path = path.left(path.lastIndexOf(u'/') + 1) + chosen;
        url.setPath(path);
        if (url.isValid())
            download = url;
    }
    // The download may be none here without any message, namely when the chosen name made no valid
    // address.
    return ElectronRelease{version, download, std::nullopt};
}

std::optional<PendingUpdate> pendingUpdate(const InstalledApp &app, const QString &homeFolder)
{
    const QString home = homeFolder.isEmpty() ? Paths::home() : homeFolder;
    const auto installed = VersionNumber::parse(app.version);
    // The identifier comes from the bundle itself: one with a path separator
    // or a leading dot would lead the readers out of the Caches folder.
    if (!installed || app.bundleID.contains(u'/') || app.bundleID.startsWith(u'.'))
        return std::nullopt;
    // The readers are asked in this order, and the first with a newer version wins. One with an
    // older or unreadable version does not end the search.
    for (const auto &reader : {spotifyStyle, shipIt, sparkleStaged}) {
        const auto answer = reader(app, home);
        if (!answer)
            continue;
        // Updaters may leave their files behind after installing: with 2.1 installed, a staged 2.1
        // is no longer pending.
        if (const auto staged = VersionNumber::parse(answer->version); staged && *installed < *staged)
            return answer;
    }
    return std::nullopt;
}

} // namespace BundleInspector
