/*
 * Finds the disk images that belong to an app and helps to clear them away. mountedImages() asks
 * hdiutil what is attached, and imagesHolding() narrows this to images with the app's bundle on a
 * volume; the listing, the clean-up and the running check build on that. downloads() goes by file
 * name and date instead. cleanUp() detaches volumes and returns the image files without moving
 * them, and the trash() functions are the separate step that does.
 */
#include "DiskImages.h"

#include "PropertyList.h"
#include "RunningApplications.h"

#include "Defaults.h"
#include "Paths.h"
#include "Shell.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");
constexpr double kInfoTimeout = 30;
constexpr double kDetachTimeout = 60;
constexpr double kEncryptedTimeout = 20;
constexpr qint64 kDownloadSlackSeconds = 86400;

// `path` is empty when hdiutil names no image file. One image can have several mount points, or
// none under /Volumes.
struct MountedImage
{
    std::optional<QString> path;
    QStringList mountPoints;
};

std::optional<QVariantMap> plistDictionary(const QString &text)
{
    QVariant root;
    if (!Defaults::decodePlist(text.toUtf8(), &root) || root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root.toMap();
}

// A failed or unreadable hdiutil call gives an empty list, which callers cannot tell from nothing
// being attached.
QList<MountedImage> mountedImages()
{
    const Shell::Result r = Shell::run(kHdiutil, {QStringLiteral("info"), QStringLiteral("-plist")}, kInfoTimeout);
    if (r.status != 0)
        return {};
    const std::optional<QVariantMap> top = plistDictionary(r.output);
    if (!top)
        return {};
    const QVariant images = top->value(QStringLiteral("images"));
    if (images.typeId() != QMetaType::QVariantList)
        return {};
    QList<MountedImage> result;
    for (const QVariant &item : images.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap image = item.toMap();
        MountedImage m;
        const QVariant entities = image.value(QStringLiteral("system-entities"));
        for (const QVariant &e : entities.toList()) {
            const QVariant point = e.toMap().value(QStringLiteral("mount-point"));
            if (point.typeId() != QMetaType::QString)
                continue;
            const QString p = QDir::cleanPath(point.toString());
            // The test uses the path as Paths::macPath gives it, but the reported path is what is
            // kept, since later steps open it and pass it to hdiutil.
            if (Paths::macPath(p).startsWith(QLatin1String("/Volumes/")))
                m.mountPoints << p;
        }
        const QVariant file = image.value(QStringLiteral("image-path"));
        if (file.typeId() == QMetaType::QString && !file.toString().isEmpty())
            m.path = QDir::cleanPath(file.toString());
        result << m;
    }
    return result;
}

QString bundleIdentifier(const QString &bundle)
{
    const auto info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    return info ? PropertyList::string(*info, QStringLiteral("CFBundleIdentifier")) : QString();
}

// QDir leaves out hidden and system entries unless asked for them, so both are named here.
QFileInfoList entries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

bool isAppBundleOf(const QFileInfo &entry, const QString &bundleID)
{
    return entry.suffix() == QLatin1String("app") && bundleIdentifier(entry.filePath()) == bundleID;
}

bool containsApp(const QString &bundleID, const QString &volume)
{
    const QFileInfoList top = entries(volume);
    QList<QFileInfoList> below;
    for (const QFileInfo &e : top) {
        // Links are not folders of the volume: a disk image's "Applications"
        // link must not make the installed copy count as the image's.
        if (e.suffix() != QLatin1String("app") && e.isDir() && !e.isSymLink())
            below << entries(e.filePath());
    }
    for (const QFileInfo &e : top) {
        if (isAppBundleOf(e, bundleID))
            return true;
    }
    for (const QFileInfoList &list : std::as_const(below)) {
        for (const QFileInfo &e : list) {
            if (isAppBundleOf(e, bundleID))
                return true;
        }
    }
    return false;
}

QList<MountedImage> imagesHolding(const QString &bundleID)
{
    QList<MountedImage> result;
    for (const MountedImage &m : mountedImages()) {
        for (const QString &point : m.mountPoints) {
            if (containsApp(bundleID, point)) {
                result << m;
                // One matching volume is enough; going on would list an image with two matching
                // volumes twice.
                break;
            }
        }
    }
    return result;
}

// Marks count as part of a name, so an accent that has no precomposed form does not split a word.
bool isAlphanumeric(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

} // namespace

namespace DiskImages {

QList<AttachedImage> images(const QString &bundleID)
{
    QList<AttachedImage> result;
    for (const MountedImage &m : imagesHolding(bundleID))
        result << AttachedImage{m.path, m.mountPoints};
    return result;
}

// Keeps only letters, digits and marks, in lower case: "My App 2.0" becomes "myapp20". It works on
// whole code points, so characters outside the 16-bit range are not torn apart. The result is
// empty when nothing of the kind is in the text.
QString normalized(const QString &text)
{
    QString out;
    // Composed form first: a name written with combining marks ("U" + "¨")
    // is the same name as its precomposed spelling ("Ü").
    for (char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (isAlphanumeric(c))
            out += QString::fromUcs4(std::u32string(1, QChar::toLower(c)).data(), 1);
    }
    return out;
}

// Searches the file name for the normalized app name, but accepts it only between word boundaries.
// For "Foo Bar" the key is "foobar"; "FooBar-2.1.dmg" gives the text "foobar21dmg" with boundaries
// at 0, 3, 6, 7, 8 and 11, so the stretch from 0 to 6 matches.
bool nameMatches(const QString &appName, const QString &fileName)
{
    const QList<uint> key = normalized(appName).toUcs4();
    // A name of one or two characters would turn up in too many unrelated files.
    if (key.size() < 3)
        return false;

    // The file name's letters and digits, lower-cased, and the positions where
    // a word starts or ends between them.
    const QList<uint> chars = fileName.normalized(QString::NormalizationForm_C).toUcs4();
    QList<uint> text;
    // Boundaries are offsets into `text`, counted in code points like the length of `key`. The
    // start is one from the outset, and the end is added after the loop.
    QSet<qsizetype> bounds{0};
    bool gap = false;
    char32_t previous = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars.at(i);
        if (!isAlphanumeric(c)) {
            gap = true;
            continue;
        }
        // A mark belongs to the letter before it and so cannot begin a word; for the same reason
        // it does not replace `previous` below.
        if (!text.isEmpty() && !QChar::isMark(c)) {
            const char32_t next = i + 1 < chars.size() ? char32_t(chars.at(i + 1)) : 0;
            const bool digitChange = QChar::isDigit(previous) != QChar::isDigit(c);
            const bool lowerToUpper = QChar::isLower(previous) && QChar::isUpper(c);
            // Splits "PDFTool" before the T, where the change from lower to upper case sees
            // nothing because both neighbours are capitals.
            const bool acronymEnd = QChar::isUpper(previous) && QChar::isUpper(c) && next && QChar::isLower(next);
            if (gap || digitChange || lowerToUpper || acronymEnd)
                bounds.insert(text.size());
        }
        gap = false;
        if (!QChar::isMark(c))
            previous = c;
        text << QChar::toLower(c);
    }
    bounds.insert(text.size());

    for (qsizetype start = 0; start + key.size() <= text.size(); ++start) {
        // Both ends must be boundaries: "Tool" is not found in "Toolbox.dmg", because offset 4
        // lies inside a word.
        if (!bounds.contains(start) || !bounds.contains(start + key.size()))
            continue;
        if (std::equal(key.cbegin(), key.cend(), text.cbegin() + start))
            return true;
    }
    return false;
}

QStringList downloads(const QString &appName, const QDateTime &since)
{
    if (normalized(appName).size() < 3)
        return {};
    const QDir folder(Paths::user(QStringLiteral("Downloads")));
    if (!folder.exists())
        return {};
    // The slack lets in files dated up to a day before `since`: for noon on 10 March, a file
    // modified after noon on 9 March still counts.
    const QDateTime earliest = since.addSecs(-kDownloadSlackSeconds);
    QStringList result;
    for (const QFileInfo &e : entries(folder.path())) {
        if (e.suffix().toLower() != QLatin1String("dmg") || !nameMatches(appName, e.fileName()))
            continue;
        // Linux keeps no date-added: the content-modification date stands in.
        const QDateTime date = e.lastModified();
        if (date.isValid() && date >= earliest)
            result << QDir::cleanPath(e.filePath());
    }
    return result;
}

// Detaches the volumes that hold the app and returns the .dmg files that may go, first those of
// mounted images, then matching downloads. The caller decides what happens to the files.
QStringList cleanUp(const QString &bundleID, const QString &appName, const QDateTime &since)
{
    QStringList files;
    // The list is complete before the first detach, which it must be, as the app can only be found
    // on a volume while that is mounted.
    for (const MountedImage &m : imagesHolding(bundleID)) {
        // The outcome is not looked at: an image file is returned even if its volume could not be
        // detached.
        for (const QString &point : m.mountPoints)
            Shell::run(kHdiutil, {QStringLiteral("detach"), point, QStringLiteral("-quiet")}, kDetachTimeout);
        if (m.path && QFileInfo(*m.path).suffix().toLower() == QLatin1String("dmg"))
            files << *m.path;
    }
    files += downloads(appName, since);

    QStringList result;
    QSet<QString> seen;
    for (const QString &f : std::as_const(files)) {
        const QString p = QDir::cleanPath(f);
        // An image mounted from the Downloads folder can come from both sources, so the cleaned
        // path is used to list it once. Files that no longer exist are dropped.
        if (!QFileInfo::exists(p) || seen.contains(p))
            continue;
        seen.insert(p);
        result << p;
    }
    return result;
}

QList<RunningApp> runningApplications()
{
    QList<RunningApp> apps;
    for (const RunningApplications::Process &p : RunningApplications::processes())
        apps << RunningApp{p.bundleID, p.bundlePath, p.executablePath};
    return apps;
}

// True while the system installer runs, whatever app it serves, or while a process runs from a
// volume that holds the app. The installer is looked for first, which spares the hdiutil call and
// the search of the volumes.
bool routineStillRunning(const QString &bundleID, const QList<RunningApp> &running)
{
    for (const RunningApp &app : running) {
        if (app.bundleID == QLatin1String("com.apple.installer"))
            return true;
    }
    QStringList points;
    for (const MountedImage &m : imagesHolding(bundleID))
        points += m.mountPoints;
    for (const RunningApp &app : running) {
        for (const QString &path : {app.bundlePath, app.executablePath}) {
            if (path.isEmpty())
                continue;
            for (const QString &point : std::as_const(points)) {
                // The slash keeps volumes with a common beginning apart: "/Volumes/App" must not
                // match a program under "/Volumes/App 2/".
                if (path.startsWith(point + QLatin1Char('/')))
                    return true;
            }
        }
    }
    return false;
}

bool routineStillRunning(const QString &bundleID) { return routineStillRunning(bundleID, runningApplications()); }

// Answers true whenever hdiutil fails or its reply lacks a proper boolean, so false means that the
// image was positively reported as unencrypted.
bool isEncrypted(const QString &imagePath)
{
    const Shell::Result r = Shell::run(kHdiutil, {QStringLiteral("isencrypted"), QStringLiteral("-plist"), imagePath},
                                       kEncryptedTimeout);
    if (r.status != 0)
        return true;
    const std::optional<QVariantMap> top = plistDictionary(r.output);
    if (!top)
        return true;
    const QVariant encrypted = top->value(QStringLiteral("encrypted"));
    if (encrypted.typeId() != QMetaType::Bool)
        return true; // cannot be checked: never attach it
    return encrypted.toBool();
}

// Moves a file only if it still matches the identity recorded when it was seen. Changed files are
// left in place and listed in `changed`, failed moves in `stayed`; a file that has vanished
// appears in neither.
Trashed trash(const QList<SeenFile> &files)
{
    Trashed out;
    for (const SeenFile &f : files) {
        const std::optional<ItemIdentity> now = ItemIdentity::at(f.path);
        if (!now)
            continue; // gone: nothing of anyone's to move
        if (!f.seen.matches(*now, ItemIdentity::unchanged)) {
            out.changed << f.path;
            continue;
        }
        if (!Trash::moveToTrash(f.path, Trash::Identity{dev_t(f.seen.device), ino_t(f.seen.inode)}).ok())
            out.stayed << f.path;
    }
    return out;
}

// Goes by path alone, without comparing identities, and returns the paths whose move did not
// succeed.
QStringList trash(const QStringList &paths)
{
    QStringList stayed;
    for (const QString &p : paths) {
        if (!Trash::moveToTrash(p).ok())
            stayed << p;
    }
    return stayed;
}

} // namespace DiskImages
