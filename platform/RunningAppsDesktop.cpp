/*
 * Finds the program behind a desktop entry id, and keeps a settable list of running apps. find()
 * walks the folders from applicationFolders() in order, takes the first entry it can open and
 * resolves the Exec line through execProgram() to a canonical path. FakeRunningApps holds its list
 * and its log of terminate requests under one mutex, and reports changes only after releasing it.
 */
#include "RunningApps.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <QtGlobal>

namespace {

QStringList applicationFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // The user's own folder comes first, so find() prefers an entry there to one with the same id
    // in a system folder.
    QStringList out{home + QStringLiteral("/applications")};
    for (const QString &d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << d + QStringLiteral("/applications");
    return out;
}

// The first word of an Exec line: quoted or plain; an "env VAR=x" prefix is passed over.
QString execProgram(const QString &exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('"')) {
            // Quotes switch the state and are dropped, while spaces between them stay: env LANG=C
            // "/opt/My App/run" %U gives the words env, LANG=C, /opt/My App/run and %U.
            quoted = !quoted;
        } else if (c == QLatin1Char('\\') && quoted && i + 1 < exec.size()) {
            word += exec.at(++i);
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words << std::exchange(word, {});
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    // Stays 0 unless the first word is env; in the example above it moves on to 2. If nothing is
    // left after env, value() returns an empty string.
    qsizetype i = 0;
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        i = 1;
        while (i < words.size() && (words.at(i).contains(QLatin1Char('=')) || words.at(i).startsWith(QLatin1Char('-'))))
            ++i;
    }
    return words.value(i);
}

} // namespace

namespace DesktopEntries {

std::optional<Entry> find(const QString &desktopId)
{
    if (!desktopId.endsWith(QLatin1String(".desktop")) || desktopId.contains(QLatin1Char('/'))
        || desktopId.startsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const QString &folder : applicationFolders()) {
        const QString path = folder + QLatin1Char('/') + desktopId;
        QFile f(path);
        if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
            continue;
        Entry e;
        e.file = path;
        bool inMain = false;
        QString exec;
        for (const QByteArray &raw : f.read(1 << 20).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // Other groups, such as desktop actions, have Exec and Name lines of their own,
                // which must not be taken for the main ones.
                inMain = line == QLatin1String("[Desktop Entry]");
                continue;
            }
            if (!inMain)
                continue;
            if (line.startsWith(QLatin1String("Exec=")) && exec.isEmpty())
                exec = line.mid(5);
            else if (line.startsWith(QLatin1String("Name=")) && e.name.isEmpty())
                e.name = line.mid(5).trimmed();
        }
        QString program = execProgram(exec);
        if (!program.isEmpty() && !program.startsWith(QLatin1Char('/')))
            program = QStandardPaths::findExecutable(program);
        // Empty for a path that does not exist, so an entry without a findable program ends the
        // search here; later folders are not tried.
        const QString real = QFileInfo(program).canonicalFilePath();
        if (real.isEmpty())
            return std::nullopt;
        e.program = real;
        if (e.name.isEmpty())
            e.name = QFileInfo(desktopId).completeBaseName();
        return e;
    }
    return std::nullopt;
}

} // namespace DesktopEntries

// ---- FakeRunningApps

QList<RunningApp> FakeRunningApps::processes() const
{
    QMutexLocker lock(&m_lock);
    return m_apps;
}

bool FakeRunningApps::terminate(const RunningApp &app)
{
    QList<RunningApp> before;
    QList<RunningApp> after;
    {
        QMutexLocker lock(&m_lock);
        // Logged before the list is checked, so terminateRequests() also holds requests for apps
        // that are not in it.
        m_terminated << app.pid;
        if (!m_apps.contains(app))
            return false;
        // The request succeeds but the app stays listed, so isTerminated() remains false for it.
        if (ignoresTerminate.contains(app.bundleID))
            return true;
        before = m_apps;
        m_apps.removeAll(app);
        after = m_apps;
    }
    // Reported with the lock released, so that code reached from here can call processes() without
    // meeting a held mutex.
    if (isObserving())
        reportChanges(before, after);
    return true;
}

bool FakeRunningApps::isTerminated(const RunningApp &app) const
{
    QMutexLocker lock(&m_lock);
    return !m_apps.contains(app);
}

void FakeRunningApps::setApps(const QList<RunningApp> &apps)
{
    QList<RunningApp> before;
    {
        QMutexLocker lock(&m_lock);
        before = std::exchange(m_apps, apps);
    }
    if (isObserving())
        reportChanges(before, apps);
}

QList<qint64> FakeRunningApps::terminateRequests() const
{
    QMutexLocker lock(&m_lock);
    return m_terminated;
}
