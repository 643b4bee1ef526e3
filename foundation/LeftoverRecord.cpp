/*
 * Decides whether removing a leftover needs admin rights, and supplies the texts and symbol names
 * for its kind and confidence. needsAdmin() goes by write access to the parent folder and, for a
 * folder, to that folder too. Each of these questions passes through isWritable(), where a check
 * set with setWritableCheck() takes the place of the system's answer for the whole process.
 */
#include "AppRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex checkLock;
Leftover::WritableCheck writableCheck;

bool accessWritable(const QString &path)
{
    // With flags of 0 the call judges by the real user ID, not the effective one. A path that does
    // not exist counts as not writable.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, 0) == 0;
}

bool isWritable(const QString &path)
{
    Leftover::WritableCheck check;
    {
        // The copy lets the check run without the lock, so it may take its time or call
        // setWritableCheck() itself.
        QMutexLocker locker(&checkLock);
        check = writableCheck;
    }
    return check ? check(path) : accessWritable(path);
}

} // namespace

bool Leftover::isDirectory() const
{
    struct stat st{};
    // lstat() does not follow links, so a symbolic link to a folder is no directory here, and
    // neither is an item that is gone.
    return ::lstat(QFile::encodeName(url).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Leftover::needsAdmin(const QString &path)
{
    // Without the trailing slash, "/Library/Foo/" has the parent "/Library" and not
    // "/Library/Foo".
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // "/Foo" has its only slash at 0 and a bare name has none (-1); both get "/" as parent.
    const QString parent = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
    // Removing or moving an entry changes the folder that holds it, so the parent's permissions
    // decide, not those of a file itself.
    if (!isWritable(parent))
        return true;
    struct stat st{};
    // Taking out a folder's contents needs write access to the folder as well. Only this level is
    // tested; folders deeper inside are not looked at.
    if (::lstat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return !isWritable(clean);
    return false;
}

void Leftover::setWritableCheck(WritableCheck check)
{
    // An empty function brings back the system's own check.
    QMutexLocker locker(&checkLock);
    writableCheck = std::move(check);
}

QString Leftover::title(Kind kind)
{
    // There is no default branch, so the compiler can warn when a new kind has no title. The empty
    // string at the end is for a value outside the enumeration.
    switch (kind) {
    case Kind::appBundle: return QCoreApplication::translate("Leftover", "Programm");
    case Kind::support: return QCoreApplication::translate("Leftover", "Programmdaten");
    case Kind::caches: return QCoreApplication::translate("Leftover", "Caches");
    case Kind::preferences: return QCoreApplication::translate("Leftover", "Einstellungen");
    case Kind::containers: return QCoreApplication::translate("Leftover", "Container");
    case Kind::savedState: return QCoreApplication::translate("Leftover", "Fensterzustand");
    case Kind::logs: return QCoreApplication::translate("Leftover", "Protokolle");
    case Kind::crashReports: return QCoreApplication::translate("Leftover", "Absturzberichte");
    case Kind::webData: return QCoreApplication::translate("Leftover", "Web-Daten und Cookies");
    case Kind::scripts: return QCoreApplication::translate("Leftover", "Skripte");
    case Kind::launchItems: return QCoreApplication::translate("Leftover", "Hintergrunddienste");
    case Kind::helpers: return QCoreApplication::translate("Leftover", "Hilfsprogramme mit Admin-Rechten");
    case Kind::receiptFiles: return QCoreApplication::translate("Leftover", "Weitere installierte Dateien");
    case Kind::receipts: return QCoreApplication::translate("Leftover", "Installationsbelege");
    }
    return {};
}

QString Leftover::symbol(Kind kind)
{
    // These are fixed identifiers and not texts to read, so they are not translated.
    switch (kind) {
    case Kind::appBundle: return QStringLiteral("app");
    case Kind::support: return QStringLiteral("folder");
    case Kind::caches: return QStringLiteral("internaldrive");
    case Kind::preferences: return QStringLiteral("slider.horizontal.3");
    case Kind::containers: return QStringLiteral("shippingbox");
    case Kind::savedState: return QStringLiteral("macwindow");
    case Kind::logs: return QStringLiteral("doc.text");
    case Kind::crashReports: return QStringLiteral("exclamationmark.bubble");
    case Kind::webData: return QStringLiteral("globe");
    case Kind::scripts: return QStringLiteral("applescript");
    case Kind::launchItems: return QStringLiteral("gearshape.2");
    case Kind::helpers: return QStringLiteral("lock.shield");
    case Kind::receiptFiles: return QStringLiteral("doc.on.doc");
    case Kind::receipts: return QStringLiteral("list.bullet.rectangle");
    }
    return {};
}

QString Leftover::label(Confidence confidence)
{
    switch (confidence) {
    case Confidence::certain: return QCoreApplication::translate("Leftover", "sicher");
    case Confidence::receipt: return QCoreApplication::translate("Leftover", "laut Beleg");
    case Confidence::likely: return QCoreApplication::translate("Leftover", "vermutlich");
    }
    return {};
}
