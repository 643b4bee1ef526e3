#include "Workspace.h"

#include "ToolTable.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>

#include <atomic>

namespace {

std::atomic<Workspace *> g_currentWorkspace{nullptr};

// Runs the desktop's opener on one argument. It usually hands the argument on
// and ends at once; one that keeps running (a viewer in its own process) has
// taken it.
bool runOpener(const QString &opener, const QString &argument)
{
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(2000)) {
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return ok;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

} // namespace

Workspace &Workspace::current()
{
    if (Workspace *w = g_currentWorkspace.load())
        return *w;
    static DesktopWorkspace desktop;
    return desktop;
}

void Workspace::setCurrent(Workspace *workspace) { g_currentWorkspace.store(workspace); }

bool DesktopWorkspace::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // The desktop's opener, found like every desktop tool: without it (or
    // when it refuses at once, as with no handler for the kind) nothing opens,
    // and the caller says so instead of a click that does nothing.
    const QString opener = ToolTable::resolve(QStringLiteral("/usr/bin/xdg-open"));
    if (opener.isEmpty())
        return false;
    return runOpener(opener, url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
}

DesktopWorkspace::DesktopWorkspace(const QDBusConnection &bus)
    : m_bus(bus)
{
}

bool DesktopWorkspace::askFileManager(const QString &method, const QStringList &paths)
{
    QStringList uris;
    for (const QString &p : paths)
        uris.append(QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded));
    QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    call << uris << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DesktopWorkspace::openFolderOnly(const QString &folder)
{
    const QString opener = ToolTable::resolve(QStringLiteral("/usr/bin/xdg-open"));
    if (opener.isEmpty() || folder.isEmpty())
        return false;
    // "/." resolves only through a folder: whatever took its place (a link
    // is followed, a file is not entered) cannot be run by the opener.
    QString target = QFileInfo(folder).absoluteFilePath();
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    target += QLatin1Char('.');
    return runOpener(opener, target);
}

bool DesktopWorkspace::reveal(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    if (askFileManager(QStringLiteral("ShowItems"), paths))
        return true;
    return openFolderOnly(QFileInfo(QFileInfo(paths.first()).absoluteFilePath()).absolutePath());
}

bool DesktopWorkspace::showFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (askFileManager(QStringLiteral("ShowFolders"), {path}))
        return true;
    return openFolderOnly(path);
}

bool RecordingWorkspace::openUrl(const QUrl &url)
{
    QMutexLocker lock(&m_mutex);
    m_opened.append(url);
    return accepts ? accepts(url) : true;
}

bool RecordingWorkspace::reveal(const QStringList &paths)
{
    QMutexLocker lock(&m_mutex);
    m_revealed.append(paths);
    return true;
}

bool RecordingWorkspace::showFolder(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_shownFolders.append(path);
    return true;
}

QStringList RecordingWorkspace::shownFolders() const
{
    QMutexLocker lock(&m_mutex);
    return m_shownFolders;
}

QList<QUrl> RecordingWorkspace::opened() const
{
    QMutexLocker lock(&m_mutex);
    return m_opened;
}

QList<QStringList> RecordingWorkspace::revealed() const
{
    QMutexLocker lock(&m_mutex);
    return m_revealed;
}
