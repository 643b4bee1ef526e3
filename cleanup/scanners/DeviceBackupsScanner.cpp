// Two categories only the user can judge, never proposed: the Finder's
// iPhone/iPad backups, and large files nobody used for months.
//
// Note for the settings signature (CleanupPrefs::signature): the large-file
// and leftover reasons depend on "cleanupDeletesPermanently" ("… – wird
// endgültig gelöscht." instead of "… – kommt in den Papierkorb."), so that
// setting must be part of the signature for a change to rescan.
#include "AppInfo.h"
#include "CleanupPrefs.h"
#include "CleanupScanner.h"
#include "Format.h"
#include "PropertyList.h"
#include "ScanSupport.h"
#include "TreeWalk.h"

#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QThread>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

// A backup's Info.plist carries app lists and icons; beyond this it is not read.
constexpr qint64 kBackupInfoLimit = 32 << 20;
constexpr int kLargeFileWalkBound = 300000;

struct Backup
{
    QString url;
    QString device;
    std::optional<QDateTime> date;
    std::optional<QString> version;
};

std::optional<Backup> readBackup(const Entry &e)
{
    if (!e.isDirectory())
        return std::nullopt;
    const std::optional<QVariantMap> info =
        PropertyList::readDictionary(e.path + QStringLiteral("/Info.plist"), kBackupInfoLimit);
    if (!info)
        return std::nullopt;
    Backup b{e.path, tr("Gerät"), std::nullopt, std::nullopt};
    for (const char *key : {"Device Name", "Display Name", "Product Type"}) {
        const QVariant v = info->value(QLatin1String(key));
        if (v.typeId() == QMetaType::QString) {
            b.device = v.toString();
            break;
        }
    }
    const QVariant date = info->value(QStringLiteral("Last Backup Date"));
    if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
        b.date = date.toDateTime();
    const QVariant version = info->value(QStringLiteral("Product Version"));
    if (version.typeId() == QMetaType::QString)
        b.version = version.toString();
    return b;
}

QDateTime orDistantPast(const std::optional<QDateTime> &d)
{
    return d ? *d : QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint32>::min(), Qt::UTC);
}

QString abbreviatedDate(const QDateTime &date, bool withTime)
{
    const QLocale locale = AppInfo::languageLocale();
    const QDateTime local = date.toLocalTime();
    QString text = Format::date(local.date(), Format::abbreviatedDatePattern(locale), locale);
    if (withTime)
        text += QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
    return text;
}

// Installers, firmware and unfinished downloads belong to their own categories.
bool isLeftToOthers(const QString &name)
{
    static const QSet<QString> exts{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                    QStringLiteral("ipsw")};
    const QString ext = extension(name);
    return isDownloadExtension(ext) || exts.contains(ext.toLower());
}

QString largeFileReason(int months)
{
    const bool permanent = CleanupPrefs::deletesPermanently();
    if (months == 12)
        return permanent ? tr("Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird "
                              "endgültig gelöscht.")
                         : tr("Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in "
                              "den Papierkorb.");
    return permanent ? tr("Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird "
                          "endgültig gelöscht.",
                          nullptr, months)
                     : tr("Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in den "
                          "Papierkorb.",
                          nullptr, months);
}

// Linux keeps no "last used" or "date added": the access time stands for both.
QDateTime lastUsed(const struct stat &st)
{
    return std::max(timeOf(st.st_mtim), timeOf(st.st_atim));
}

} // namespace

QList<CleanupItem> deviceBackups(const Context &context)
{
    QList<Backup> backups;
    for (const Entry &e : list(CleanupGuard::home() + QStringLiteral("/Library/Application Support/MobileSync/Backup"))) {
        if (std::optional<Backup> b = readBackup(e))
            backups << *b;
    }
    QStringList urls;
    for (const Backup &b : std::as_const(backups))
        urls << b.url;
    prefetch(urls);
    QMap<QString, QDateTime> newest;
    for (const Backup &b : std::as_const(backups)) {
        const QDateTime d = orDistantPast(b.date);
        if (!newest.contains(b.device) || d > newest[b.device])
            newest[b.device] = d;
    }
    QList<CleanupItem> out;
    for (const Backup &b : std::as_const(backups)) {
        const bool isNewest = orDistantPast(b.date) == newest.value(b.device);
        QString detail = tr("Sicherung vom %1").arg(b.date ? abbreviatedDate(*b.date, true) : tr("unbekanntem Datum"));
        if (b.version)
            detail += tr(" · iOS/iPadOS %1").arg(*b.version);
        detail += isNewest ? tr(" · neueste dieses Geräts") : tr(" · ältere Sicherung");
        const bool inUse = CleanupGuard::isInUse(b.url, context.openFiles);
        const auto status =
            inUse ? CleanupItem::Status::blocked(tr("Eine Sicherung läuft gerade.")) : CleanupItem::Status::likely();
        CleanupItem item = finding(CleanupCategory::deviceBackups, b.url,
                                   tr("„%1“").arg(b.device), detail, sizeOf({b.url}),
                                   status, false);
        if (!inUse)
            item.reason = isNewest ? tr("Die neueste Sicherung dieses Geräts auf dem Mac. Ohne sie lässt es sich nur "
                                        "aus iCloud (falls aktiviert) wiederherstellen – bitte genau prüfen.")
                                   : tr("Eine ältere Sicherung – es gibt eine neuere dieses Geräts. Bitte prüfen.");
        item.modified = modified(b.url);
        out << item;
    }
    return out;
}

QList<CleanupItem> largeFiles(const Context &context)
{
    const qint64 minimum = CleanupPrefs::largeFileSize();
    const int months = CleanupPrefs::largeFileAgeMonths();
    const QDateTime limit = QDateTime::currentDateTime().addMonths(-months).toUTC();
    const QString reason = largeFileReason(months);

    // The folders are walked at once, each in its own order.
    struct Hit
    {
        QString path;
        QString name;
        struct stat st;
        bool immutable;
    };
    const QStringList folders = CleanupGuard::largeFileFolders();
    QList<QList<Hit>> hits(folders.size());
    QList<std::function<void()>> walks;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        walks << [&folder = folders.at(i), &found = hits[i], minimum, limit] {
            TreeWalk::Options options;
            options.skipHidden = true;
            // What a mount shows in these folders (a bound shared folder, a
            // network drive) is not the user's to clear away.
            options.sameDevice = true;
            std::atomic_int count{0};
            QMutex mutex;
            const WalkThreads threads(QThread::idealThreadCount());
            TreeWalk::walkParallel(
                {QFile::encodeName(folder)},
                [&](const TreeWalk::Entry &e) {
                    if (++count > kLargeFileWalkBound)
                        return TreeWalk::Step::stop;
                    if (e.otherVolume)
                        return TreeWalk::Step::skip; // a bound file too
                    if (e.isDirectory())
                        return isPackage(e.fileName()) ? TreeWalk::Step::skip : TreeWalk::Step::enter;
                    if (!e.isRegular() || qint64(e.st.st_blocks) * 512 < minimum)
                        return TreeWalk::Step::enter;
                    const QString name = e.fileName();
                    if (isLeftToOthers(name) || QFile::encodeName(name) != QByteArray(e.name) || lastUsed(e.st) >= limit)
                        return TreeWalk::Step::enter;
                    const QString path = e.path();
                    QMutexLocker lock(&mutex);
                    found << Hit{path, name, e.st, e.isImmutable()};
                    return TreeWalk::Step::enter;
                },
                threads.count(), options);
            // The threads find files in no fixed order.
            std::sort(found.begin(), found.end(), [](const Hit &a, const Hit &b) { return a.path < b.path; });
        };
    }
    together(walks);

    // A folder may lie inside another (Downloads inside Documents): each file
    // is offered once, known by device and inode, where the folder order finds it first.
    QSet<std::pair<dev_t, ino_t>> seen;
    QList<CleanupItem> out;
    for (const QList<Hit> &list : std::as_const(hits)) {
        for (const Hit &hit : list) {
            if (seen.contains({hit.st.st_dev, hit.st.st_ino}))
                continue;
            seen.insert({hit.st.st_dev, hit.st.st_ino});
            // Judged by the facts every category's items are judged by:
            // another user's file or a locked one is not the user's to clear
            // away, and one whose data another name keeps frees nothing.
            rememberFile(hit.path, hit.st, hit.immutable);
            const Facts known = facts(hit.path);
            if (known.isProtected)
                continue;
            const bool inUse = CleanupGuard::isInUse(hit.path, context.openFiles);
            const auto status =
                inUse ? CleanupItem::Status::blocked(tr("Ist gerade geöffnet.")) : CleanupItem::Status::likely();
            CleanupItem item = finding(
                CleanupCategory::largeFiles, hit.path, hit.name,
                tr("%1 · zuletzt benutzt %2").arg(Format::path(parentOf(hit.path)), abbreviatedDate(lastUsed(hit.st), false)),
                known.freeable, status, false);
            if (!inUse)
                item.reason = reason;
            item.modified = timeOf(hit.st.st_mtim);
            out << item;
        }
    }
    return out;
}

} // namespace CleanupScanner::Scanners
