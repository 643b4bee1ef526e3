/*
 * Gets the installable item out of a downloaded disk image or archive and can move a package to a
 * lasting place. Both extract calls share one path: a disk image is mounted, searched, and only
 * the hit is copied out, while an archive is unpacked whole and searched where it lies. The
 * caller's search decides what counts as a hit and may give its own reason for refusing. Packages
 * are searched depth first and the first hit wins; apps are searched level by level, so that two
 * equal candidates can be noticed.
 */
#include "Extraction.h"

#include "FileStep.h"

#include "FdWalk.h"
#include "Paths.h"
#include "PropertyList.h"
#include "Restore.h"
#include "Shell.h"
#include "UpdateSafety.h"
#include "Verification.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace UpdateInstaller {

namespace {

// An absolute path, so the PATH of the process has no say in which tool runs.
const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");
constexpr double kEncryptedTimeout = 20;
constexpr double kAttachTimeout = 120;
constexpr double kDetachTimeout = 60;
// The direct children of the searched folder are level 1: folder/a/b/c/X.app is still found, one
// folder deeper is not. walk() and findApp() share this limit.
constexpr int kMaxLevel = 4;

// The messages in which a package and an app differ, so that extract() can serve both. The sets
// are filled by position and all members are strings: a changed order here would swap messages
// without a compile error.
struct Texts
{
    QString attach, notInImage, copy, archive;
};

Texts packageTexts()
{
    return {QCoreApplication::translate("UpdateInstaller", "Das Disk-Image ließ sich nicht öffnen."),
            QCoreApplication::translate("UpdateInstaller", "Im Disk-Image wurde kein Installationspaket gefunden."),
            QCoreApplication::translate("UpdateInstaller", "Das Installationspaket ließ sich nicht kopieren."),
            QCoreApplication::translate("UpdateInstaller", "Im Update-Archiv wurde kein Installationspaket gefunden.")};
}

Texts appTexts()
{
    return {QCoreApplication::translate("UpdateInstaller", "Das Disk-Image ließ sich nicht öffnen (evtl. mit Lizenzabfrage). Bitte über die Download-Seite installieren."),
            QCoreApplication::translate("UpdateInstaller", "Im Disk-Image wurde keine passende App gefunden."),
            QCoreApplication::translate("UpdateInstaller", "Die App ließ sich nicht aus dem Disk-Image kopieren."),
            QCoreApplication::translate("UpdateInstaller", "Das Update-Archiv ließ sich nicht entpacken oder enthält keine passende App.")};
}

enum class Encryption { no, yes, noTool };

// Only a clear "encrypted" answer refuses the image; a failed or unreadable
// answer goes on to the attach, whose failure has a message of its own. A
// tool that did not start is no answer at all.
Encryption encryption(const QString &image)
{
    const Shell::Result r = Shell::run(kHdiutil, {QStringLiteral("isencrypted"), QStringLiteral("-plist"), image},
                                       kEncryptedTimeout);
    if (r.status == -1)
        return Encryption::noTool;
    if (r.status != 0)
        return Encryption::no;
    const auto top = PropertyList::decodeDictionary(r.output.toUtf8());
    if (!top)
        return Encryption::no;
    const QVariant v = top->value(QStringLiteral("encrypted"));
    // Only a real boolean counts; a value of another type is treated as no clear answer.
    return v.typeId() == QMetaType::Bool && v.toBool() ? Encryption::yes : Encryption::no;
}

// Any name in the tree (links not followed) with a control character.
bool holdsControlName(const QString &item)
{
    if (hasControlCharacter(QFileInfo(item).fileName()))
        return true;
    // A link is judged by its own name alone. Following it could leave the tree or run in circles.
    const QFileInfo info(item);
    if (!info.isDir() || info.isSymLink())
        return false;
    // Hidden and System bring in dot files and broken links, which a plain listing would leave out
    // and whose names must be checked too.
    const QStringList names = QDir(item).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                   QDir::Unsorted);
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString &name) { return holdsControlName(item + QLatin1Char('/') + name); });
}

// Folders that count as one item by their extension, in any letter case. The searches may report
// such a folder but do not look inside it, so an installer or helper app within a bundle is not
// taken for the update.
bool isPackageFolder(const QFileInfo &info)
{
    static const QSet<QString> packages = {QStringLiteral("app"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                           QStringLiteral("bundle"), QStringLiteral("framework"), QStringLiteral("plugin"),
                                           QStringLiteral("kext"), QStringLiteral("xpc"), QStringLiteral("appex")};
    return packages.contains(info.suffix().toLower());
}

// Depth first in the order the file system lists each folder; links are
// neither followed nor reported, so nothing outside the folder is looked at.
template <typename Match>
std::optional<QString> walk(const QString &folder, int level, const Match &match)
{
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                           QDir::Unsorted);
    for (const QFileInfo &item : items) {
        if (item.isSymLink() || item.fileName().startsWith(QLatin1Char('.')))
            continue;
        // Matching comes before the package check below, so a package that is itself a folder can
        // be the hit although it is never entered.
        if (match(item))
            return item.filePath();
        if (item.isDir() && level < kMaxLevel && !isPackageFolder(item))
            if (auto hit = walk(item.filePath(), level + 1, match))
                return hit;
    }
    return std::nullopt;
}

// Copies one file or folder tree under its own name into targetFolder. Both parent folders are
// opened first and the copy works relative to them; copyTree() returns an error that tests true on
// failure, hence the negation.
bool copyItem(const QString &source, const QString &targetFolder)
{
    FdWalk::Error error;
    const QFileInfo info(source);
    FdWalk::Fd src = FdWalk::openDirectory(info.absolutePath(), false, &error);
    FdWalk::Fd dst = FdWalk::openDirectory(targetFolder, false, &error);
    return src.valid() && dst.valid()
        && !FdWalk::copyTree(src.get(), info.fileName(), dst.get(), info.fileName(), source);
}

// Shared by extractPackage() and extractApp(). `search` gets the folder to look through and a
// string for a refusal; if it leaves that empty, the general text for "nothing found" is used.
// `error` is written without a check and must not be null.
std::optional<QString> extract(const QString &archive, const QString &folder, const QString &subfolder,
                               const Texts &texts, const std::function<std::optional<QString>(const QString &, QString *)> &search,
                               InstallError *error)
{
    const QString target = folder + QLatin1Char('/') + subfolder;
    if (!QDir().mkpath(target)) {
        *error = {QCoreApplication::translate("UpdateInstaller", "Der Ordner „%1“ ließ sich nicht anlegen.").arg(target), false};
        return std::nullopt;
    }
    // The extension alone picks the way: "dmg" is mounted, "zip" is unpacked as zip, and
    // everything else goes to unpack() as not a zip.
    const QString ext = QFileInfo(archive).suffix().toLower();
    if (ext == QLatin1String("dmg")) {
        switch (encryption(archive)) {
        case Encryption::yes:
            *error = {QCoreApplication::translate("UpdateInstaller", "Das Disk-Image ist verschlüsselt – bitte über die Download-Seite installieren."), false};
            return std::nullopt;
        case Encryption::noTool:
            *error = {QCoreApplication::translate("UpdateInstaller", "Das Disk-Image ließ sich nicht öffnen: Das Programm „hdiutil“ fehlt."), false};
            return std::nullopt;
        case Encryption::no:
            break;
        }
        // Mounting at a folder of the run's own makes the volume's path known beforehand, so
        // nothing has to be read from the tool's output.
        const QString volume = folder + QStringLiteral("/volume");
        if (!QDir().mkpath(volume)) {
            *error = {texts.attach, false};
            return std::nullopt;
        }
        const Shell::Result attach = Shell::run(kHdiutil, {QStringLiteral("attach"), archive, QStringLiteral("-nobrowse"),
                                                            QStringLiteral("-readonly"), QStringLiteral("-noautoopen"),
                                                            QStringLiteral("-mountpoint"), volume, QStringLiteral("-quiet")},
                                                kAttachTimeout);
        if (attach.status != 0) {
            *error = {texts.attach, false};
            return std::nullopt;
        }
        QString refused;
        const std::optional<QString> found = search(volume, &refused);
        // The copy has to happen while the volume is mounted. The name check stands before it, so
        // an item with a control character in any name is not copied at all.
        const bool copied = found && !holdsControlName(*found) && copyItem(*found, target);
        // Detached before the results are looked at, so that each way out from here on leaves the
        // image unmounted.
        Shell::run(kHdiutil, {QStringLiteral("detach"), volume, QStringLiteral("-force"), QStringLiteral("-quiet")},
                   kDetachTimeout);
        if (!found) {
            *error = {refused.isEmpty() ? texts.notInImage : refused, false};
            return std::nullopt;
        }
        if (!copied) {
            *error = {texts.copy, false};
            return std::nullopt;
        }
        // The path in `found` led into the volume and is gone by now; only its last component is
        // still used, to name the copy.
        return target + QLatin1Char('/') + QFileInfo(*found).fileName();
    }

    const std::optional<QString> failed = UpdateArchive::unpack(archive, ext == QLatin1String("zip"), target);
    QString refused;
    // After a failed unpacking the search is skipped, so a half-written app or package is never
    // returned.
    const std::optional<QString> found = failed ? std::nullopt : search(target, &refused);
    if (failed)
        qWarning("UpdateInstaller: archive %s not unpacked: %s", qUtf8Printable(archive), qUtf8Printable(*failed));
    if (!found) {
        // A refused archive leaves nothing of itself behind.
        UpdateSafety::removeItem(target);
        *error = {refused.isEmpty() ? texts.archive : refused, false};
        return std::nullopt;
    }
    // Unlike the copy from a disk image, the hit stays where the archive put it and may lie some
    // folders below `target`.
    return found;
}

} // namespace

// The extensions in the set must be lower case, because the item's own is lowered before the
// lookup.
std::optional<QString> findItem(const QString &folder, const QSet<QString> &extensions)
{
    return walk(folder, 1, [&](const QFileInfo &item) { return extensions.contains(item.suffix().toLower()); });
}

std::optional<QString> findApp(const QString &folder, const QString &bundleID, QString *refusal)
{
    const auto refuse = [&](const QString &why) -> std::optional<QString> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // Link targets are compared in canonical form, so the base needs it too: if the temp path
    // itself ran through a link, targets inside the folder would seem to lie outside.
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty())
        return std::nullopt;
    // Every name the search reads through must stay inside what was unpacked:
    // a bundle's Contents may be a link to someone else's app.
    const auto leadsOut = [&](const QString &path) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return false;
        const QString resolved = info.canonicalFilePath();
        // A broken link resolves to nothing and counts as leading out. The added slashes keep
        // "/w/entpackt2" from passing as something inside "/w/entpackt".
        return resolved.isEmpty() || !(resolved + QLatin1Char('/')).startsWith(base + QLatin1Char('/'));
    };
    // Level by level: the app the archive holds at its top wins over any
    // helper nested inside, and two at one level leave the choice to nobody.
    QStringList level{folder};
    for (int depth = 1; depth <= kMaxLevel && !level.isEmpty(); ++depth) {
        QStringList hits, next;
        for (const QString &dir : std::as_const(level)) {
            const QFileInfoList items = QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                                QDir::Name);
            for (const QFileInfo &item : items) {
                if (item.isSymLink() || item.fileName().startsWith(QLatin1Char('.')) || !item.isDir())
                    continue;
                if (item.suffix() == QLatin1String("app")) {
                    const QString contents = item.filePath() + QStringLiteral("/Contents");
                    // Checked before Info.plist is read, and for each app met, whatever its
                    // identifier: one such link ends the search even if a matching app was already
                    // seen on this level.
                    if (leadsOut(contents) || leadsOut(contents + QStringLiteral("/Info.plist")))
                        return refuse(QCoreApplication::translate("UpdateInstaller", "Das Update enthält eine App, die auf Dateien außerhalb des Updates verweist – abgebrochen."));
                    const auto info = PropertyList::readDictionary(contents + QStringLiteral("/Info.plist"));
                    const QVariant id = info ? info->value(QStringLiteral("CFBundleIdentifier")) : QVariant();
                    if (id.typeId() == QMetaType::QString && id.toString() == bundleID)
                        hits << item.filePath();
                }
                // Folders on the last level are not queued, which leaves `next` empty and ends the
                // loop.
                if (depth < kMaxLevel && !isPackageFolder(item))
                    next << item.filePath();
            }
        }
        // Judged only once the whole level has been read; stopping at the first hit would hide a
        // second one.
        if (hits.size() > 1)
            return refuse(QCoreApplication::translate("UpdateInstaller", "Das Update enthält mehrere passende Apps auf derselben Ebene – abgebrochen."));
        if (hits.size() == 1)
            return hits.first();
        level = next;
    }
    return std::nullopt;
}

std::optional<QString> extractPackage(const QString &archive, const QString &folder, InstallError *error)
{
    const QSet<QString> exts = {QStringLiteral("pkg"), QStringLiteral("mpkg")};
    return extract(archive, folder, QStringLiteral("paket"), packageTexts(),
                   [&](const QString &dir, QString *) { return findItem(dir, exts); }, error);
}

std::optional<QString> extractApp(const QString &archive, const QString &folder, const QString &,
                                  const QString &bundleID, InstallError *error)
{
    return extract(archive, folder, QStringLiteral("entpackt"), appTexts(),
                   [&](const QString &dir, QString *refusal) { return findApp(dir, bundleID, refusal); }, error);
}

std::optional<QString> keepPackage(const QString &package, QString *keptFolder, QString *error)
{
    // A fresh UUID folder per package keeps equal file names apart. The caller learns the folder
    // before anything can fail, so after a failure `keptFolder` may name one that does not exist.
    const QString folder = Paths::appCaches() + QStringLiteral("/Pakete/")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    *keptFolder = folder;
    if (!QDir().mkpath(folder)) {
        *error = QCoreApplication::translate("UpdateInstaller", "Der Ordner „%1“ ließ sich nicht anlegen.").arg(folder);
        return std::nullopt;
    }
    const QFileInfo source(package);
    const QString moved = folder + QLatin1Char('/') + source.fileName();
    // Undoes the new folder only. The original package is still in place on each path that leads
    // here.
    const auto fail = [&](const QString &reason) -> std::optional<QString> {
        qWarning("UpdateInstaller: package %s not kept in %s: %s", qUtf8Printable(package), qUtf8Printable(folder),
                 qUtf8Printable(reason));
        UpdateSafety::removeItem(folder);
        *error = QCoreApplication::translate("UpdateInstaller", "Das Installationspaket „%1“ ließ sich nicht in den Ordner „%2“ legen.").arg(package, folder);
        return std::nullopt;
    };
    FileStep::before("rename", package);
    if (::rename(QFile::encodeName(package).constData(), QFile::encodeName(moved).constData()) == 0)
        return moved;
    // Only a move across volumes is worth a copy; other causes would not go away. errno is read
    // right after rename(), before another call can change it.
    if (errno != EXDEV)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    // The work folder lies on another volume (a tmpfs /tmp): copy, then remove.
    FdWalk::Error walkError;
    const FdWalk::Fd src = FdWalk::openDirectory(source.absolutePath(), false, &walkError);
    // The target is opened only if the source was, so `walkError` still holds the first failure
    // when it is reported.
    const FdWalk::Fd dst = src.valid() ? FdWalk::openDirectory(folder, false, &walkError) : FdWalk::Fd();
    if (!src.valid() || !dst.valid())
        return fail(walkError.text());
    FdWalk::CopyOptions options;
    options.keepFreeBytes = quint64(UpdateSafety::reserveBytes);
    FileStep::before("copy", moved);
    if (const FdWalk::Error copyError =
            FdWalk::copyTree(src.get(), source.fileName(), dst.get(), source.fileName(), package, options))
        return fail(copyError.text());
    // The original goes last, after the copy is complete, so one whole package exists at every
    // moment.
    UpdateSafety::removeItem(package);
    return moved;
}

} // namespace UpdateInstaller
