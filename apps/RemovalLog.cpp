/*
 * Writes the plain text log of each app's removals and restores, and deletes it again. An entry is
 * built as a list of lines, with a heading and then one line per item, and handed to AppendLog.
 * Text from outside passes through shown() before it enters a line, and safeFileName() turns the
 * bundle ID into the file name. Recovery may ask for a block to be written only if the log does
 * not already end with it, which relies on the same report and time giving the same bytes.
 */
#include "Remover.h"

#include "AppendLog.h"

#include "Clock.h"
#include "DisplayText.h"
#include "FileStep.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Remover {

namespace {

// The app's own logs share the folder; an identifier must never name them.
const QStringList &ownLogNames()
{
    static const QStringList names{QStringLiteral("Bereinigen"), QStringLiteral("Wartung"), QStringLiteral("Mavrix")};
    return names;
}

QString stamp(const QDateTime &at) { return at.toUTC().toString(Qt::ISODate); }

// Names come from disk: a line feed or other control character in one is
// written escaped, so no name can forge a line of the log.
QString shown(const QString &text) { return DisplayText::oneLine(text); }

QString entryPath(const Leftover &l) { return shown(l.url); }

// Leaves the bracket open; writeLog() closes it with its next piece of text.
QString header(const InstalledApp &app) { return shown(app.name) + QStringLiteral(" (") + shown(app.bundleID); }

// Must match byte for byte what AppendLog writes for these lines, or the repeat check in
// writeLog() finds nothing.
QByteArray blockText(const QStringList &lines) { return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

// Whether the log already ends with this block (a cut-off removal whose log
// was written, but not yet marked so).
bool endsWith(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // A log that is missing or shorter than the block cannot contain it; false lets the block be
    // written.
    if (!f.open(QIODevice::ReadOnly) || f.size() < text.size())
        return false;
    f.seek(f.size() - text.size());
    return f.read(text.size()) == text;
}

void appendToLog(const QStringList &lines, const QString &path)
{
    FileStep::before("log", path);
    AppendLog::appendTo(path, lines);
}

} // namespace

QString safeFileName(const QString &identifier)
{
    QString name;
    for (qsizetype i = 0; i < identifier.size(); ++i) {
        const QChar c = identifier.at(i);
        // Escapes "%", "/", control characters and a leading dot as "%" and two hex digits: "../x"
        // becomes "%2E.%2Fx". Since "%" itself becomes "%25", an identifier cannot pass for the
        // escaped form of another.
        if (c == QLatin1Char('%') || c == QLatin1Char('/') || c.unicode() < 0x20 || (i == 0 && c == QLatin1Char('.')))
            name += QStringLiteral("%%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            name += c;
    }
    for (const QString &own : ownLogNames()) {
        // Compared without regard to case, so "wartung" is caught too: its first letter is 0x77,
        // giving "%77artung".
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%%1").arg(uint(name.at(0).unicode()), 2, 16, QLatin1Char('0')).toUpper() + name.mid(1);
    }
    return name;
}

QString logURL(const InstalledApp &app)
{
    return Paths::appLogs() + QLatin1Char('/') + safeFileName(app.bundleID) + QStringLiteral(".log");
}

// For a removal that has just ended: stamped with the present time and written without looking for
// an earlier copy.
void writeLog(const RemovalReport &report, const InstalledApp &app) { writeLog(report, app, clock().now(), false); }

void writeLog(const RemovalReport &report, const InstalledApp &app, const QDateTime &at, bool unlessWritten)
{
    // The empty first line sets the block apart from the one before.
    QStringList lines{QString(), QStringLiteral("[") + stamp(at) + QStringLiteral("] ") + header(app) + QStringLiteral(") – ")
                                     + (report.mode == RemovalMode::trash ? QStringLiteral("Papierkorb")
                                                                          : QStringLiteral("endgültig gelöscht"))};
    for (const Leftover &l : report.removed)
        lines << QStringLiteral("  ✓ ") + (l.packageID ? QStringLiteral("Beleg ") + shown(*l.packageID) : entryPath(l));
    for (const FailedLeftover &f : report.failed)
        lines << QStringLiteral("  ✗ ") + entryPath(f.item) + QStringLiteral(" – ") + shown(f.message);
    // The time is part of the compared text, so a repeat is noticed only if the caller passes the
    // same `at` as before.
    if (unlessWritten && endsWith(logURL(app), blockText(lines)))
        return;
    appendToLog(lines, logURL(app));
}

void writeRestoreLog(const RestoreReport &report, const InstalledApp &app)
{
    // All three values go into one arg() call, so a "%2" inside an app's name is not taken for a
    // placeholder.
    QStringList lines{QString(), QCoreApplication::translate("Remover", "[%1] %2 (%3) – aus dem Papierkorb zurückgelegt")
                                     .arg(stamp(clock().now()), shown(app.name), shown(app.bundleID))};
    for (const Leftover &l : report.restored)
        lines << QStringLiteral("  \u21A9\uFE0E ") + entryPath(l);
    for (const FailedLeftover &f : report.failed)
        lines << QStringLiteral("  ✗ ") + entryPath(f.item) + QStringLiteral(" – ") + shown(f.message);
    appendToLog(lines, logURL(app));
}

void deleteLog(const InstalledApp &app)
{
    const QByteArray path = QFile::encodeName(logURL(app));
    struct stat st{};
    // lstat does not follow links, so a symbolic link or folder under the log's name is left
    // alone.
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(path.constData());
    QDir folder(Paths::appLogs());
    if (!folder.exists())
        return;
    // Hidden and system entries are listed as well, so that anything besides .DS_Store keeps the
    // folder.
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Also true for an empty list, so an empty folder is removed. The .DS_Store has to go first,
    // because rmdir works only on an empty folder.
    if (std::all_of(entries.cbegin(), entries.cend(), [](const QString &n) { return n == QLatin1String(".DS_Store"); })) {
        ::unlink(QFile::encodeName(Paths::appLogs() + QStringLiteral("/.DS_Store")).constData());
        ::rmdir(QFile::encodeName(Paths::appLogs()).constData());
    }
}

} // namespace Remover
