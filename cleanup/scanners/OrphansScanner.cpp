// The orphans category: folders and files in six places of ~/Library named
// after a bundle identifier that no application on this Mac claims any more,
// unchanged for 30 days. Always offered for review, never proposed.
//
// Note for the settings signature: the reason ends "Wird endgültig gelöscht."
// while "cleanupDeletesPermanently" is on (see DeviceBackupsScanner.cpp).
#include "CleanupPrefs.h"
#include "CleanupScanner.h"
#include "Format.h"
#include "ScanSupport.h"

#include <QRegularExpression>
#include <QSet>

using namespace ScanSupport;

namespace CleanupScanner {

namespace {

// Looks for leftovers in two passes. The first lists each location, reduces every entry name to a
// bare identifier and drops those that are not identifiers, belong to the system or to shared
// components, or are claimed by an application. The second checks the age and use of the remaining
// candidates and builds the findings. Claims are deliberately broad, by identifier and by words
// from application names, so that doubt keeps an entry off the list. The age constant is 2592000
// seconds, or 30 days.
constexpr qint64 kOrphanAge = 2592000;

struct Location
{
    const char *folder;
    // Suffix to remove from an entry name to get the identifier; null where names are used as they
    // are.
    const char *strip;
    const char *label;
};

// QT_TRANSLATE_NOOP only marks the labels for translation; the lookup happens when a finding is
// built.
constexpr Location kLocations[] = {
    {"/Application Support", nullptr, QT_TRANSLATE_NOOP("CleanupScanner", "Programmdaten")},
    {"/Preferences", ".plist", QT_TRANSLATE_NOOP("CleanupScanner", "Einstellungen")},
    {"/Containers", nullptr, QT_TRANSLATE_NOOP("CleanupScanner", "Sandbox-Daten")},
    {"/Saved Application State", ".savedState", QT_TRANSLATE_NOOP("CleanupScanner", "Fensterzustand")},
    {"/HTTPStorages", ".binarycookies", QT_TRANSLATE_NOOP("CleanupScanner", "Web-Daten")},
    {"/WebKit", nullptr, QT_TRANSLATE_NOOP("CleanupScanner", "Web-Daten")},
};

// Words too common to identify an application. Without this list, an application called "Photo
// Studio" would claim every leftover with a name piece that begins with "photo".
const QSet<QString> &genericWords()
{
    static const QSet<QString> words{
        QStringLiteral("com"),     QStringLiteral("org"),      QStringLiteral("net"),     QStringLiteral("io"),
        QStringLiteral("de"),      QStringLiteral("app"),      QStringLiteral("apps"),    QStringLiteral("mac"),
        QStringLiteral("macos"),   QStringLiteral("osx"),      QStringLiteral("desktop"), QStringLiteral("client"),
        QStringLiteral("helper"),  QStringLiteral("agent"),    QStringLiteral("service"), QStringLiteral("studio"),
        QStringLiteral("photo"),   QStringLiteral("update"),   QStringLiteral("updater"), QStringLiteral("launcher"),
        QStringLiteral("www"),     QStringLiteral("the")};
    return words;
}

// The words by which an installed application claims leftovers.
QSet<QString> applicationWords(const QList<InstalledApp> &apps)
{
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QSet<QString> words;
    for (const InstalledApp &app : apps) {
        const QStringList pieces = app.bundleID.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // The second piece usually names the vendor: "com.example.editor" yields "example". An
        // identifier without a dot has no such piece and yields nothing here.
        if (pieces.size() >= 2 && pieces.at(1).size() >= 3 && !genericWords().contains(pieces.at(1)))
            words << pieces.at(1);
        for (const QString &w : app.name.toLower().split(nonWord, Qt::SkipEmptyParts)) {
            // From "Example Pro 4" only "example" is kept; "pro" and "4" are shorter than four
            // characters and would match too much.
            if (w.size() >= 4 && !genericWords().contains(w))
                words << w;
        }
    }
    return words;
}

// True for equal identifiers or when one extends the other at a dot: "com.example.app.helper" is
// related to "com.example.app", but "com.example.apple" is not. Equality is tested first, so after
// startsWith() the longer string has a character at the index read by at().
bool related(const QString &a, const QString &b)
{
    return a == b || (a.startsWith(b) && a.at(b.size()) == QLatin1Char('.'))
        || (b.startsWith(a) && b.at(a.size()) == QLatin1Char('.'));
}

// Everything that can claim a leftover. Only the name being tested is lower-cased here, so both
// sets must be filled with lower-case entries.
struct Known
{
    QSet<QString> ids; // known and running identifiers, lower-cased
    QSet<QString> words;

    bool contains(const QString &name) const
    {
        const QString n = name.toLower();
        for (const QString &k : ids) {
            if (related(n, k))
                return true;
        }
        static const QRegularExpression separators(QStringLiteral("[._-]"));
        // A word claims a name if any piece starts with it: "example" also claims
        // "com.examplesoft.tool". Matching beginnings rather than whole pieces may hide a real
        // orphan, but spares data of a related application.
        for (const QString &piece : n.split(separators, Qt::SkipEmptyParts)) {
            for (const QString &w : words) {
                if (piece.startsWith(w))
                    return true;
            }
        }
        return false;
    }
};

QString orphanReason()
{
    return CleanupPrefs::deletesPermanently()
        ? tr("Zu dieser Kennung gibt es auf diesem Mac keine App mehr (auch nicht auf anderen Laufwerken), und seit "
             "mindestens 30 Tagen hat sich nichts geändert. Wird endgültig gelöscht.")
        : tr("Zu dieser Kennung gibt es auf diesem Mac keine App mehr (auch nicht auf anderen Laufwerken), und seit "
             "mindestens 30 Tagen hat sich nichts geändert. Kommt in den Papierkorb.");
}

} // namespace

// Components that several applications may share, so a missing owner proves nothing. The
// comparison is case-sensitive, which is why one prefix is listed in two spellings.
static bool isShared(const QString &name)
{
    for (const char *prefix : {"org.cups.", "com.firebase.", "io.sentry", "com.crashlytics", "com.google.keystone",
                               "com.google.Keystone", "com.google.GoogleUpdater", "com.microsoft.autoupdate",
                               "org.sparkle-project.", "com.adobe.acc", "com.oracle.java", "org.python.",
                               "org.nodejs."}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

namespace Scanners {

QList<CleanupItem> orphans(const Context &context)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-kOrphanAge);
    Known known;
    for (const QString &id : context.knownBundleIDs)
        known.ids << id.toLower();
    // A running program claims its data even if its identifier is not among the known ones.
    for (const QString &id : context.running)
        known.ids << id.toLower();
    known.words = applicationWords(context.apps);
    const QString reason = orphanReason();

    struct Candidate
    {
        Entry entry;
        QString name;
        QString folder;
        // Points into the static table, so it stays valid for as long as the candidate does.
        const char *label;
    };
    QList<Candidate> candidates;
    QStringList paths;
    for (const Location &location : kLocations) {
        const QString folder = CleanupGuard::home() + QStringLiteral("/Library") + QLatin1String(location.folder);
        for (const Entry &e : list(folder)) {
            QString name = e.name;
            // The suffix is optional: "com.example.app.plist" becomes "com.example.app", while a
            // name without it is tested unchanged.
            if (location.strip && name.endsWith(QLatin1String(location.strip)))
                name.chop(qsizetype(qstrlen(location.strip)));
            // These tests need only the name, so they come before the costlier look at the
            // contents.
            if (!bundleIDPattern().match(name).hasMatch() || isApple(name) || isShared(name)
                || name.startsWith(QLatin1String("group.")) || known.contains(name))
                continue;
            candidates << Candidate{e, name, folder, location.label};
            paths << e.path;
        }
    }
    // All candidates are gathered beforehand so that prefetch() gets them in a single call, ahead
    // of the loop that needs age and size.
    prefetch(paths);

    QList<CleanupItem> out;
    for (const Candidate &c : std::as_const(candidates)) {
        const QString &path = c.entry.path;
        // Only a complete look proves that nothing changed for 30 days.
        const NewestChange change = newestChange(path);
        if (!change.complete || change.newest >= limit)
            continue;
        // Dropped rather than shown as blocked: something in use is evidently no orphan.
        if (CleanupGuard::isInUse(path, context.openFiles))
            continue;
        CleanupItem item = finding(CleanupCategory::orphans, path, c.name,
                                   ScanSupport::tr(c.label) + QStringLiteral(" · ") + Format::path(c.folder), sizeOf({path}),
                                   CleanupItem::Status::likely(), false);
        item.reason = reason;
        item.modified = modified(path);
        out << item;
    }
    return out;
}

} // namespace Scanners

} // namespace CleanupScanner
