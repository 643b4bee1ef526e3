// Three small categories of downloaded leftovers: aborted downloads in
// ~/Downloads, Mail's copies of opened attachments, and device firmware files
// the Finder fetched.
#include "CleanupScanner.h"
#include "Format.h"
#include "ScanSupport.h"

#include <QSet>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

// Three independent scans that turn folder listings in the home directory into cleanup findings.
// Each one lists a folder, filters the entries, asks whether something still holds them, and hands
// path, size and status to finding(). An entry still in use, or Mail still running, gives a
// blocked status and no extra reason; otherwise the status is safe and a reason is added. The open
// files and running applications come from the shared Context. The age constant, 604800 seconds or
// 7 days, applies to aborted downloads only.
constexpr qint64 kDownloadAge = 604800;

// "iPhone15,2_17.1_21B80_Restore" in "iPhone Software Updates" -> "iPhone · iOS/iPadOS 17.1".
QString deviceText(const QString &fileName, const QString &folderName)
{
    const QStringList parts = baseName(fileName).split(QLatin1Char('_'));
    // Without an underscore there is no version part and at(1) would be out of range, so the
    // folder name stands alone.
    if (parts.size() < 2)
        return folderName;
    // The first word of the folder gives the device, so "iPad Software Updates" becomes "iPad".
    // Passing both values to one arg() call keeps a percent sign in the file name from being taken
    // for a placeholder.
    return tr("%1 · iOS/iPadOS %2").arg(folderName.section(QLatin1Char(' '), 0, 0), parts.at(1));
}

} // namespace

QList<CleanupItem> abortedDownloads(const Context &context)
{
    // Taken once, so that all entries of a scan are measured against the same moment.
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-kDownloadAge);
    QList<CleanupItem> out;
    for (const Entry &e : list(CleanupGuard::downloads())) {
        const QString ext = extension(e.name);
        if (!isDownloadExtension(ext))
            continue;
        // A folder download still being written to can hide its latest change
        // deep down; an incomplete look is no proof of age.
        const NewestChange change = newestChange(e.path);
        // A change exactly at the limit still counts as recent; only strictly older entries go on.
        if (!change.complete || change.newest >= limit)
            continue;
        const bool inUse = CleanupGuard::isInUse(e.path, context.openFiles);
        const auto status = inUse ? CleanupItem::Status::blocked(tr("Wird gerade geladen oder ist geöffnet."))
                                  : CleanupItem::Status::safe();
        CleanupItem item =
            finding(CleanupCategory::abortedDownloads, e.path, baseName(e.name),
                    tr("unvollständig · Endung .%1 · seit %2 unverändert").arg(ext, Format::relativeDate(change.newest)),
                    sizeOf({e.path}), status, !inUse);
        if (!inUse)
            item.reason = tr("Ein Download, der nie fertig wurde – seit über einer Woche unverändert.");
        item.modified = modified(e.path);
        out << item;
    }
    return out;
}

QList<CleanupItem> mailDownloads(const Context &context)
{
    const QString folder =
        CleanupGuard::home() + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
    QStringList targets;
    for (const Entry &e : list(folder))
        targets << e.path;
    // An empty folder yields no finding at all, rather than one of size zero.
    if (targets.isEmpty())
        return {};
    static const QString mail = QStringLiteral("com.apple.mail");
    const bool running = context.running.contains(mail);
    const auto status = running ? CleanupItem::Status::blocked(tr("Mail läuft – zum Bereinigen bitte beenden."))
                                : CleanupItem::Status::safe();
    // One finding stands for the whole folder, but size and targets cover its entries, not the
    // folder itself.
    CleanupItem item = finding(CleanupCategory::mailDownloads, folder, tr("Geöffnete Anhänge"),
                               tr("%n Ordner – Kopien, die Anhänge bleiben in den E-Mails", nullptr, int(targets.size())),
                               sizeOf(targets), status, !running, targets);
    // Set even when Mail is not running now, because the state seen here holds only for the moment
    // of the scan.
    item.requiresClosed = {mail};
    if (!running)
        item.reason = tr("Nur Kopien – die Anhänge selbst bleiben in Mail.");
    return {item};
}

QList<CleanupItem> deviceFirmware(const Context &context)
{
    const QString base = CleanupGuard::home() + QStringLiteral("/Library/iTunes");
    QList<CleanupItem> out;
    // Each name serves twice: as the folder to list and as the source of the device name in
    // deviceText().
    for (const char *folderName : {"iPhone Software Updates", "iPad Software Updates", "iPod Software Updates"}) {
        const QString name = QLatin1String(folderName);
        for (const Entry &e : list(base + QLatin1Char('/') + name)) {
            // Lower-cased first, so "IPSW" is accepted as well.
            if (extension(e.name).toLower() != QLatin1String("ipsw"))
                continue;
            const bool inUse = CleanupGuard::isInUse(e.path, context.openFiles);
            const auto status = inUse
                ? CleanupItem::Status::blocked(tr("Wird gerade benutzt (Gerät wird aktualisiert?)."))
                : CleanupItem::Status::safe();
            CleanupItem item = finding(CleanupCategory::deviceFirmware, e.path, e.name, deviceText(e.name, name),
                                       sizeOf({e.path}), status, !inUse);
            if (!inUse)
                item.reason = tr("Geladene Gerätesoftware – der Finder lädt sie beim nächsten Aktualisieren bei "
                                 "Bedarf neu.");
            item.modified = modified(e.path);
            out << item;
        }
    }
    return out;
}

} // namespace CleanupScanner::Scanners
