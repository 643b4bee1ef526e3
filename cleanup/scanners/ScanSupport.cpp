/*
 * Gives the category scanners their common ground: reading one folder level, testing and measuring
 * paths, splitting names, and building findings with translated texts. Entries come from TreeWalk
 * with their file facts attached, so callers can judge type and age without another look at the
 * disk. Sizes go through CleanupScanner::facts and are summed with a clamp. The path and name
 * helpers work on the text alone, apart from fromToolPath, which hands some paths to
 * Paths::physical. Nothing here keeps state between calls beyond two constant extension sets.
 */
#include "ScanSupport.h"

#include "CleanupScanner.h"
#include "Defaults.h"
#include "Paths.h"
#include "TreeWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <limits>

namespace ScanSupport {

QDateTime timeOf(const struct timespec &time)
{
    // Widened to 64 bits before multiplying, and nanoseconds are cut rather than rounded: 5 s and
    // 250999999 ns give 5250 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

// Expects the extension without its dot, as extension() returns it.
bool isDownloadExtension(const QString &extension)
{
    static const QSet<QString> exts{QStringLiteral("download"), QStringLiteral("crdownload"), QStringLiteral("part"),
                                    QStringLiteral("partial"), QStringLiteral("opdownload")};
    return exts.contains(extension.toLower());
}

QDateTime Entry::modified() const
{
    return timeOf(st.st_mtim);
}

QList<Entry> list(const QString &folder, bool *readable)
{
    QList<Entry> out;
    TreeWalk::Options options;
    options.maxDepth = 1;
    const TreeWalk::Result r = TreeWalk::walk(
        folder,
        [&](const TreeWalk::Entry &e) {
            const QByteArray raw(e.name);
            const QString name = QFile::decodeName(raw);
            if (QFile::encodeName(name) != raw)
                return TreeWalk::Step::skip;
            Entry entry;
            entry.name = name;
            // The folder is joined as given, so callers pass it without a trailing slash;
            // otherwise the entry paths would hold a double slash and fail comparisons by text.
            entry.path = folder + QLatin1Char('/') + name;
            entry.st = e.st;
            out << entry;
            return TreeWalk::Step::skip;
        },
        options);
    // An empty folder that could be opened reports true with an empty list; a folder that could
    // not be opened reports false with the same list.
    if (readable)
        *readable = r.rootOpened;
    return out;
}

bool exists(const QString &path)
{
    struct stat st{};
    // Every lstat failure reads as absent, including a parent folder that may not be searched.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isDirectory(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    // Tested before adding, because signed overflow is undefined. With a at max - 10 and b at 20,
    // a exceeds max - 20 and the result is max. Just the upper end is clamped.
    if (b > 0 && a > std::numeric_limits<qint64>::max() - b)
        return std::numeric_limits<qint64>::max();
    return a + b;
}

// Paths are not compared with each other, so one passed twice is counted twice.
qint64 sizeOf(const QStringList &paths)
{
    qint64 sum = 0;
    for (const QString &p : paths)
        sum = saturatingAdd(sum, CleanupScanner::facts(p).size);
    return sum;
}

QString extension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Requiring a position above 0 makes ".bashrc" a name without extension. "a.tar.gz" gives
    // "gz", and "name." gives an empty string.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString baseName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Uses the same dot as extension(): "a.tar.gz" becomes "a.tar" and ".bashrc" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

bool isPackage(const QString &name)
{
    // The name alone decides, whatever its case; the disk is not asked whether the path is a
    // folder.
    static const QSet<QString> exts{
        QStringLiteral("app"),          QStringLiteral("appex"),        QStringLiteral("bundle"),
        QStringLiteral("framework"),    QStringLiteral("plugin"),       QStringLiteral("kext"),
        QStringLiteral("xpc"),          QStringLiteral("prefpane"),     QStringLiteral("qlgenerator"),
        QStringLiteral("mdimporter"),   QStringLiteral("saver"),        QStringLiteral("systemextension"),
        QStringLiteral("pkg"),          QStringLiteral("mpkg"),         QStringLiteral("rtfd"),
        QStringLiteral("pages"),        QStringLiteral("numbers"),      QStringLiteral("key"),
        QStringLiteral("photoslibrary"), QStringLiteral("musiclibrary"), QStringLiteral("tvlibrary"),
        QStringLiteral("imovielibrary"), QStringLiteral("fcpbundle"),   QStringLiteral("logicx"),
        QStringLiteral("band"),         QStringLiteral("xcodeproj"),    QStringLiteral("xcworkspace"),
        QStringLiteral("playground"),   QStringLiteral("sparsebundle"), QStringLiteral("xcarchive"),
        QStringLiteral("photolibrary"), QStringLiteral("aplibrary"),    QStringLiteral("dsym")};
    return exts.contains(extension(name).toLower());
}

QString lastComponent(const QString &path)
{
    // Without a slash, lastIndexOf gives -1 and the whole text is returned. A trailing slash gives
    // an empty string.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a". Position 0, as in "/Library", and a text without a slash both give "/",
    // so the result is never empty.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString fromToolPath(const QString &path)
{
    // ".." is resolved before the prefix tests, otherwise a path could start inside the home
    // folder and lead out of it.
    const QString clean = QDir::cleanPath(path);
    if (Paths::isWithin(clean, Paths::home()) || Paths::isWithin(clean, Paths::systemRoot()))
        return clean;
    return Paths::physical(clean);
}

QStringList stringListSetting(const QString &key)
{
    const QVariant v = Defaults::shared().value(key);
    // Both list types are accepted, and toList() turns either into variants, so one loop serves
    // both.
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant &item : v.toList()) {
        // Members are not converted: a number 7 is dropped, not turned into "7".
        if (item.typeId() == QMetaType::QString)
            out << item.toString();
    }
    return out;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("CleanupScanner", text);
}

// n picks the plural form and fills %n. Markers such as %1 stay for the caller's arg().
QString tr(const char *text, const char *comment, int n)
{
    return QCoreApplication::translate("CleanupScanner", text, comment, n);
}

CleanupItem finding(CleanupCategory category, const QString &url, const QString &title, const QString &detail,
                    qint64 size, const CleanupItem::Status &status, bool preselected, const QStringList &targets)
{
    CleanupItem item;
    item.category = category;
    item.url = url;
    item.title = title;
    item.detail = detail;
    item.size = size;
    item.status = status;
    item.preselected = preselected;
    item.targets = targets;
    // A default that callers overwrite on the returned item; addBrowser relies on it for the
    // blocked case.
    item.reason = CleanupScanner::reasonText(status);
    return item;
}

} // namespace ScanSupport

namespace CleanupScanner::Scanners {

// Same lookup as ScanSupport::tr but in another context, so moving a text between the two
// namespaces loses its translation until it is filed anew.
QString tr(const char *text) { return QCoreApplication::translate("CleanupScanner::Scanners", text); }

QString tr(const char *text, const char *comment, int n)
{
    return QCoreApplication::translate("CleanupScanner::Scanners", text, comment, n);
}

} // namespace CleanupScanner::Scanners
