/*
 * Runs the app's own update from feed to swap. settings() supplies the feed address and key,
 * check() picks a newer item, stage() turns that item into an unpacked bundle in a private folder,
 * and install() swaps this bundle in. A Staged value is all that passes from stage() to install(),
 * so install() tests the folder and the bundle's identity again instead of relying on earlier
 * results. A staging folder ends in install(), in discard(), or inside stage() itself when a step
 * fails.
 */
#include "SelfUpdaterEngine.h"

#include "AppInfo.h"
#include "Extraction.h"
#include "Paths.h"
#include "PropertyList.h"
#include "Replacement.h"
#include "Restore.h"
#include "SparkleFeed.h"
#include "UpdateChecker.h"
#include "Verification.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace SelfUpdate {

namespace {

// Gives the free functions here a tr() in the translation context "SelfUpdater".
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(SelfUpdater)
};

// makeStagingFolder() writes this prefix; isOwnStaging() and discard() recognise a folder by it,
// so all three must agree.
const QString kFolderPrefix = QStringLiteral("Quorvel-Selbstupdate-");

QString nothingChanged(const QString &reason)
{
    // A reason can pass through here twice: settingsProblem() already adds the sentence for a feed
    // without https, and stage() sends that text through fail() again.
    if (reason.contains(QLatin1String("nichts verändert")))
        return reason;
    return reason + QLatin1Char(' ') + Tr::tr("Es wurde nichts verändert.");
}

bool isHttps(const QUrl &url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    // A missing key gives an invalid QVariant, so it fails the type test just as a number does.
    // Blank strings count as missing too, so callers need only test the optional.
    if (v.typeId() != QMetaType::QString || v.toString().trimmed().isEmpty())
        return std::nullopt;
    return v.toString().trimmed();
}

// Newer by the build number when both name one, else by the display version.
bool isNewer(const InstalledApp &self, const std::optional<QString> &build, const std::optional<QString> &version)
{
    // With builds on both sides the display versions are not consulted: build 121 against 120 is
    // decided by those two alone, even if both display "2.1".
    const UpdateInfo::Status status = build && self.buildVersion ? UpdateChecker::compare(self.buildVersion, build)
                                                                 : UpdateChecker::compare(self.version, version);
    return status.kind == UpdateInfo::StatusKind::available;
}

// A new folder for this user alone; never an existing one.
std::optional<QString> makeStagingFolder()
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + kFolderPrefix
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray p = QFile::encodeName(path);
    // mkdir fails on any existing path, a link included, so a folder prepared by someone else is
    // never adopted.
    if (::mkdir(p.constData(), 0700) != 0)
        return std::nullopt;
    // The umask can take bits away from mkdir's mode: 0277 would leave 0500. isOwnStaging()
    // demands exactly 0700, so the mode is set again here.
    if (::chmod(p.constData(), 0700) != 0) {
        ::rmdir(p.constData());
        return std::nullopt;
    }
    return path;
}

// The staging folder is still the one stage() made: directly in the
// temporary folder, our own, private, a real folder and not a link.
bool isOwnStaging(const Staged &staged)
{
    const QFileInfo folder(staged.folder);
    if (folder.absolutePath() != QDir(QDir::tempPath()).absolutePath() || !folder.fileName().startsWith(kFolderPrefix))
        return false;
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and report on its target.
    if (::lstat(QFile::encodeName(staged.folder).constData(), &st) != 0)
        return false;
    // The mask 07777 keeps the set-id and sticky bits in the comparison, so 01700 is refused as
    // well.
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0700 || st.st_uid != ::geteuid())
        return false;
    const QFileInfo bundle(staged.bundle);
    // isDir() follows links, hence the separate link test. The bundle must also be something
    // inside the folder, not the folder itself.
    return !bundle.isSymLink() && bundle.isDir() && Paths::isWithin(staged.bundle, staged.folder) && staged.bundle != staged.folder;
}

} // namespace

Settings settings()
{
    const QVariantMap info = AppInfo::infoDictionary();
    Settings s;
    s.bundlePath = AppInfo::bundlePath();
    if (const std::optional<QString> feed = text(info, QStringLiteral("SUFeedURL")))
        s.feed = SparkleFeed::urlFrom(*feed);
    s.publicKey = text(info, QStringLiteral("SUPublicEDKey"));
    return s;
}

// An empty result guarantees that feed and publicKey are both set; check() and stage() dereference
// them on the strength of that.
std::optional<QString> settingsProblem(const Settings &settings)
{
    if (!settings.feed)
        return Tr::tr("Für diese Version von Quorvel ist keine Update-Adresse hinterlegt – es wird nicht nach Updates "
                      "gesucht.");
    if (!settings.publicKey)
        return Tr::tr("Für diese Version von Quorvel ist kein Schlüssel für die Update-Signatur hinterlegt – es wird "
                      "nicht nach Updates gesucht.");
    if (!isHttps(*settings.feed))
        return nothingChanged(Tr::tr("Die Update-Adresse von Quorvel ist nicht verschlüsselt (kein https)."));
    return std::nullopt;
}

// Three outcomes: an item to offer, a failure text, or both empty when there is nothing newer.
Check check(const Settings &settings, const InstalledApp &self, const QSet<QString> &channels, const MacFacts &mac)
{
    if (const std::optional<QString> problem = settingsProblem(settings))
        return {std::nullopt, problem};
    const std::optional<QList<SparkleItem>> items = SparkleFeed::items(*settings.feed, self);
    if (!items)
        return {std::nullopt, nothingChanged(Tr::tr("Der Update-Feed von Quorvel ließ sich nicht laden oder lesen."))};
    // Items of a channel the user joined compete like those of the default channel.
    QList<SparkleItem> offered = *items;
    // Clearing the channel makes a joined item look like a default one to newest(). The item's
    // channel is lowercased but the set is not, so `channels` must hold lowercase names: "Beta" in
    // the feed matches "beta" only.
    for (SparkleItem &item : offered) {
        if (item.channel && channels.contains(item.channel->toLower()))
            item.channel.reset();
    }
    std::optional<SparkleItem> best = SparkleFeed::newest(offered, mac);
    // Only the single best item is considered; if it lacks a download address, no older one takes
    // its place.
    if (!best || !best->downloadURL || !isNewer(self, best->version, best->shortVersion))
        return {};
    return {best, std::nullopt};
}

QString displayVersion(const SparkleItem &item)
{
    return item.shortVersion.value_or(item.version.value_or(QStringLiteral("?")));
}

std::optional<Staged> stage(const SparkleItem &item, const Settings &settings, const InstalledApp &self,
                            const UpdateInstaller::DownloadProgress &progress, QString *failure)
{
    // Writes through `failure` without a null test, so callers must pass a valid pointer.
    const auto fail = [failure](const QString &reason) {
        *failure = nothingChanged(reason);
        return std::nullopt;
    };
    if (const std::optional<QString> problem = settingsProblem(settings))
        return fail(*problem);
    if (!item.downloadURL || !isHttps(*item.downloadURL))
        return fail(Tr::tr("Die Download-Adresse des Updates ist nicht verschlüsselt (kein https)."));
    if (!item.edSignature)
        return fail(Tr::tr("Das Update ist nicht vom Hersteller signiert."));

    const std::optional<QString> folder = makeStagingFolder();
    if (!folder)
        return fail(Tr::tr("Der Arbeitsordner für das Update ließ sich nicht anlegen."));
    // From here on every failure must leave through abandon(), not fail(), or the staging folder
    // stays behind.
    const auto abandon = [&](const QString &reason) {
        UpdateSafety::removeItem(*folder);
        return fail(reason);
    };

    UpdateInstaller::InstallError error;
    const std::optional<UpdateInstaller::DownloadedFile> file =
        UpdateInstaller::download(*item.downloadURL, *folder, item.length, progress, &error);
    if (!file)
        return abandon(error.message);
    // Redirects may not leave https either: the final address counts too.
    if (!file->isHttpsOnly())
        return abandon(Tr::tr("Der Download wurde auf eine unverschlüsselte Adresse umgeleitet."));
    // The signature is proven before a single entry of the archive is read.
    if (const std::optional<UpdateInstaller::InstallError> rejected =
            UpdateInstaller::verifyEdDSA(file->path, *item.edSignature, *settings.publicKey))
        return abandon(rejected->message);

    // The expected file name and bundle identifier come from the installed app, not from the feed
    // item.
    const std::optional<QString> bundle =
        UpdateInstaller::extractApp(file->path, *folder, QFileInfo(self.url).fileName(), self.bundleID, &error);
    if (!bundle)
        return abandon(error.message);
    UpdateSafety::removeItem(file->path);

    // The feed's version is only a claim, so the bundle's own is compared: an item announced as
    // 2.2 that unpacks to the installed 2.1 is refused below. An unreadable Info.plist already
    // ends at executableOf().
    const std::optional<QVariantMap> info = PropertyList::readDictionary(*bundle + QStringLiteral("/Contents/Info.plist"));
    const std::optional<QString> build = info ? text(*info, QStringLiteral("CFBundleVersion")) : std::nullopt;
    const std::optional<QString> version = info ? text(*info, QStringLiteral("CFBundleShortVersionString")) : std::nullopt;
    if (executableOf(*bundle).isEmpty())
        return abandon(Tr::tr("Das Update enthält keine Programmdatei."));
    if (!isNewer(self, build, version))
        return abandon(Tr::tr("Die geladene Version ist nicht neuer als die installierte."));
    return Staged{*folder, *bundle, version.value_or(build.value_or(displayVersion(item)))};
}

std::optional<QString> install(const Staged &staged, const InstalledApp &self)
{
    std::optional<QString> problem;
    if (!isOwnStaging(staged)) {
        problem = nothingChanged(Tr::tr("Das vorbereitete Update wurde verändert und wird nicht installiert."));
    } else {
        // The bundle is read once more now: the staging could have been swapped meanwhile.
        const std::optional<QVariantMap> info =
            PropertyList::readDictionary(staged.bundle + QStringLiteral("/Contents/Info.plist"));
        if (!info || text(*info, QStringLiteral("CFBundleIdentifier")) != self.bundleID) {
            problem = nothingChanged(Tr::tr("Das vorbereitete Update enthält eine andere App."));
        } else {
            std::optional<QString> trashed;
            if (const std::optional<UpdateInstaller::InstallError> error =
                    UpdateInstaller::replace(self.url, staged.bundle, self.name, &trashed))
                problem = error->message;
        }
    }
    // Every branch arrives here, success included. Once the folder is gone, a second install() of
    // the same Staged fails in isOwnStaging().
    discard(staged);
    return problem;
}

void discard(const Staged &staged)
{
    const QFileInfo folder(staged.folder);
    // Guards a recursive removal: an empty Staged has no folder name, so nothing is deleted. A
    // folder that isOwnStaging() refused for its mode is still removed.
    if (folder.fileName().startsWith(kFolderPrefix) && !folder.isSymLink())
        UpdateSafety::removeItem(staged.folder);
}

QString executableOf(const QString &bundle)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    const std::optional<QString> name = info ? text(*info, QStringLiteral("CFBundleExecutable")) : std::nullopt;
    // A slash could lead the path out of Contents/MacOS, so such a name counts as no program.
    if (!name || name->contains(QLatin1Char('/')))
        return {};
    const QString path = bundle + QStringLiteral("/Contents/MacOS/") + *name;
    const QFileInfo exe(path);
    return exe.isFile() && exe.isExecutable() ? path : QString();
}

} // namespace SelfUpdate
