/*
 * Answers two questions about installers: which disk images are attached, and which applications
 * an image or a package holds. bundlesInImage attaches an image, then passes its apps to
 * bundleInfo and its packages to bundlesInPackage, which expands them and feeds the description
 * files to parsePackageDescription. Both work in a private folder of their own, so reading has to
 * end before that folder is cleared. A failing tool or input of another shape gives an empty
 * result, so a caller can't tell "nothing inside" from "could not look".
 */
#include "BundleInfo.h"

#include "CleanupGuard.h"
#include "CleanupTimeouts.h"
#include "DiskImages.h"
#include "FdWalk.h"
#include "Paths.h"
#include "PropertyList.h"
#include "ResolvedPath.h"
#include "ScanSupport.h"
#include "Shell.h"
#include "TreeWalk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

using namespace ScanSupport;

namespace CleanupScanner {

namespace {

const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");
const QString kPkgutil = QStringLiteral("/usr/sbin/pkgutil");

// Files inside an installer are outside input: read as regular files only,
// never through a link, and never more than this.
constexpr qint64 kReadLimit = 1 << 20;

// A private folder directly in the temporary folder, made 0700 and exclusive
// (mkdir fails on anything already there), so no other user can plant files.
QString makePrivateFolder(const QString &prefix)
{
    // The random UUID keeps scans that run at the same time from meeting in one name. A clash
    // would only make mkdir fail, never share a folder.
    const QString path = CleanupGuard::temporaryRoot() + QLatin1Char('/') + prefix
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // An empty path tells the caller that no folder was made, so there is nothing to clean up
    // either.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return {};
    return path;
}

// Our own private folder goes by the one walk that keeps to its file
// system: a mount made inside it stays.
void removeFolder(const QString &path)
{
    // Removal goes by name below an opened parent, so the path is split at its last slash:
    // "/tmp/Quorvel-Paket-X" gives "/tmp" and "Quorvel-Paket-X". A trailing slash would leave an
    // empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    FdWalk::Error error;
    const FdWalk::Fd parent = FdWalk::openDirectory(ResolvedPath::of(path.left(slash), true), false, &error);
    if (parent.valid())
        FdWalk::removeTree(parent.get(), path.mid(slash + 1), path);
}

} // namespace

QSet<QString> parseAttachedImages(const QByteArray &plistOutput)
{
    QSet<QString> out;
    const std::optional<QVariantMap> top = PropertyList::decodeDictionary(plistOutput);
    if (!top)
        return out;
    const QVariant images = top->value(QStringLiteral("images"));
    // The type is checked at each level, because a QVariant of another type would silently convert
    // to an empty list or map.
    if (images.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant &image : images.toList()) {
        if (image.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant path = image.toMap().value(QStringLiteral("image-path"));
        // One odd entry is passed over without spoiling the others.
        if (path.typeId() != QMetaType::QString || !path.toString().startsWith(QLatin1Char('/')))
            continue;
        out << fromToolPath(path.toString());
    }
    return out;
}

QList<BundleInfo> parsePackageDescription(const QString &text)
{
    // The whitespace after "bundle" keeps longer tag names such as <bundle-version> out. An empty
    // id does not match, so each result has an identifier.
    static const QRegularExpression tag(QStringLiteral("<bundle\\s[^>]*?id=\"([^\"]+)\"[^>]*>"));
    static const QRegularExpression version(QStringLiteral("CFBundleShortVersionString=\"([^\"]+)\""));
    QList<BundleInfo> out;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        BundleInfo info{m.captured(1), std::nullopt};
        // The version is searched only in the matched tag, so attributes may stand in either order
        // and a neighbour's version can't slip in. For <bundle CFBundleShortVersionString="2.1"
        // id="org.a.b"/> this gives "org.a.b" with "2.1".
        const QRegularExpressionMatch v = version.match(m.captured(0));
        if (v.hasMatch())
            info.version = v.captured(1);
        out << info;
    }
    return out;
}

std::optional<BundleInfo> bundleInfo(const QString &appPath)
{
    if (!isDirectory(appPath) || !isDirectory(appPath + QStringLiteral("/Contents")))
        return std::nullopt;
    const std::optional<QVariantMap> info =
        PropertyList::readDictionary(appPath + QStringLiteral("/Contents/Info.plist"), kReadLimit);
    if (!info)
        return std::nullopt;
    // The identifier is what names the application, so a bundle without one is dropped, while a
    // missing version is merely left open.
    const QString id = PropertyList::string(*info, QStringLiteral("CFBundleIdentifier"));
    if (id.isEmpty())
        return std::nullopt;
    BundleInfo out{id, std::nullopt};
    const QVariant v = info->value(QStringLiteral("CFBundleShortVersionString"));
    // A version stored as a number stays unset, since turning it into text could change it: 1.0
    // would read "1".
    if (v.typeId() == QMetaType::QString)
        out.version = v.toString();
    return out;
}

QSet<QString> mountedImagePaths()
{
    const Shell::Result r = Shell::run(kHdiutil, {QStringLiteral("info"), QStringLiteral("-plist")},
                                       CleanupTimeouts::scaled(CleanupTimeouts::hdiutil));
    return parseAttachedImages(r.output.toUtf8());
}

QList<BundleInfo> bundlesInImage(const QString &imagePath)
{
    // Asked before attaching, because hdiutil wants a passphrase for an encrypted image and nobody
    // is there to type it.
    if (DiskImages::isEncrypted(imagePath))
        return {};
    const QString mount = makePrivateFolder(QStringLiteral("Quorvel-Pruefung-"));
    if (mount.isEmpty())
        return {};
    const double timeout = CleanupTimeouts::scaled(CleanupTimeouts::hdiutilAttach);
    // The mount point is given, so the volume's place is known without parsing hdiutil's output;
    // -nobrowse keeps it out of the Finder.
    const Shell::Result attached =
        Shell::run(kHdiutil,
                   {QStringLiteral("attach"), imagePath, QStringLiteral("-nobrowse"), QStringLiteral("-readonly"),
                    QStringLiteral("-noverify"), QStringLiteral("-noautoopen"), QStringLiteral("-mountpoint"), mount,
                    QStringLiteral("-quiet")},
                   timeout);
    if (attached.status != 0) {
        ::rmdir(QFile::encodeName(mount).constData());
        return {};
    }

    QList<Entry> candidates = list(mount);
    // The loop appends to candidates, which would invalidate its own iterators, so it runs over a
    // copy. The copy also limits the search to one folder down.
    const QList<Entry> top = candidates;
    for (const Entry &e : top) {
        // An app is a folder too but counts as a whole, so helper apps inside it are not reported.
        // "Tools/A.app" is found, "Tools/More/A.app" is not.
        if (e.isDirectory() && extension(e.name) != QLatin1String("app"))
            candidates += list(e.path);
    }
    QList<BundleInfo> out;
    // The paths lead into the mounted volume, so everything must be read before the detach below.
    for (const Entry &e : std::as_const(candidates)) {
        const QString ext = extension(e.name);
        if (ext == QLatin1String("app")) {
            if (const std::optional<BundleInfo> info = bundleInfo(e.path))
                out << *info;
        } else if (ext.toLower() == QLatin1String("pkg") || ext.toLower() == QLatin1String("mpkg")) {
            out += bundlesInPackage(e.path);
        }
    }

    // With -force, a file still held open on the volume does not keep it attached.
    Shell::run(kHdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-force"), QStringLiteral("-quiet")}, timeout);
    // Only the empty mount point goes: should the detach have failed, the
    // image's content must not be deleted through it.
    ::rmdir(QFile::encodeName(mount).constData());
    return out;
}

QList<BundleInfo> bundlesInPackage(const QString &packagePath)
{
    const QString parent = makePrivateFolder(QStringLiteral("Quorvel-Paket-"));
    if (parent.isEmpty())
        return {};
    // pkgutil insists on creating the expansion folder itself.
    const QString expanded = parent + QStringLiteral("/Inhalt");
    const Shell::Result r = Shell::run(kPkgutil, {QStringLiteral("--expand"), packagePath, expanded},
                                       CleanupTimeouts::scaled(CleanupTimeouts::pkgutil));
    QList<BundleInfo> out;
    if (r.status == 0) {
        QStringList texts;
        TreeWalk::walk(expanded, [&](const TreeWalk::Entry &e) {
            const QByteArray name(e.name);
            // The size from the walk rules out large files before they are opened; the read has
            // its own limit as well.
            if ((name == "PackageInfo" || name == "Distribution") && e.isRegular() && e.st.st_size <= kReadLimit) {
                const QByteArray bytes = PropertyList::readRegularFile(e.path(), kReadLimit);
                if (!bytes.isEmpty())
                    texts << QString::fromUtf8(bytes);
            }
            // Returned for files and folders alike, so descriptions of component packages nested
            // deeper are found too.
            return TreeWalk::Step::enter;
        });
        // A bundle declared in several descriptions appears several times; duplicates are kept.
        for (const QString &text : std::as_const(texts))
            out += parsePackageDescription(text);
    }
    // Runs after a failed expansion too, since pkgutil may have written part of its output by
    // then.
    removeFolder(parent);
    return out;
}

} // namespace CleanupScanner
