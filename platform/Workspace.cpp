#include "Workspace.h"

#include "Paths.h"
#include "ToolTable.h"

#include <QCoreApplication>
#include <QDir>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>

#include <atomic>

namespace {

std::atomic<Workspace *> g_currentWorkspace{nullptr};
QMutex g_reporterMutex;
Workspace::FailureReporter g_reporter;

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Workspace)
};

// The user's Trash or a volume's (/Volumes/<v>/.Trashes/<uid>): its folder
// name (".Trash", a number) means nothing to the user.
bool isTrash(const QString &clean)
{
    if (clean == QDir::cleanPath(Paths::userTrash()))
        return true;
    const QFileInfo info(clean);
    const QString parent = info.absolutePath();
    return QFileInfo(parent).fileName() == QLatin1String(".Trashes")
        && QFileInfo(QFileInfo(parent).absolutePath()).absolutePath() == QDir::cleanPath(Paths::volumes());
}

// How a path or address is named in a message: its last component, its
// control characters escaped so that it stays on its line; a Trash by its
// name.
QString named(const QString &pathOrAddress)
{
    const QString clean = QDir::cleanPath(pathOrAddress);
    if (isTrash(clean))
        return Tr::tr("Papierkorb");
    const QString name = QFileInfo(clean).fileName();
    QString out;
    for (QChar c : name.isEmpty() ? clean : name) {
        if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            out += QLatin1String("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString noOpener()
{
    return Tr::tr("Auf diesem Rechner fehlt ein Programm, das Ordner und Dateien öffnet (xdg-open).");
}

QString gone(const QString &path) { return Tr::tr("„%1“ gibt es nicht (mehr).").arg(named(path)); }

// Why the opener gave up, by its documented exit status (xdg-utils: 1 bad
// command line, 2 the file is missing, 3 a required tool is missing, 4 the
// action failed).
QString openerFailed(QProcess::ExitStatus exit, int code)
{
    if (exit != QProcess::NormalExit)
        return Tr::tr("Das Programm zum Öffnen (xdg-open) brach ab.");
    switch (code) {
    case 1: return Tr::tr("Der Aufruf war fehlerhaft (xdg-open endete mit Status 1).");
    case 2: return Tr::tr("Der Desktop fand es nicht (xdg-open endete mit Status 2).");
    case 3: return Tr::tr("Der Desktop kennt kein Programm dafür (xdg-open endete mit Status 3).");
    case 4: return Tr::tr("Der Desktop konnte es nicht öffnen (xdg-open endete mit Status 4).");
    default: return Tr::tr("xdg-open endete mit Status %1.").arg(code);
    }
}

// Runs the desktop's opener on one argument. It usually hands the argument on
// and ends at once; one that keeps running (a viewer in its own process) has
// taken it. `why` gets the reason of a failure.
bool runOpener(const QString &opener, const QString &argument, QString *why)
{
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(5000)) {
        *why = Tr::tr("Das Programm zum Öffnen (xdg-open) ließ sich nicht starten.");
        delete process;
        return false;
    }
    if (process->waitForFinished(2000)) {
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        if (!ok)
            *why = openerFailed(process->exitStatus(), process->exitCode());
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

QString Workspace::notOpened(const QString &name, const QString &why)
{
    return Tr::tr("„%1“ ließ sich nicht öffnen. %2").arg(name, why);
}

void Workspace::setFailureReporter(FailureReporter reporter)
{
    QMutexLocker lock(&g_reporterMutex);
    g_reporter = std::move(reporter);
}

void Workspace::reportFailure(const QString &message)
{
    FailureReporter reporter;
    {
        QMutexLocker lock(&g_reporterMutex);
        reporter = g_reporter;
    }
    if (reporter)
        reporter(message);
}

bool DesktopWorkspace::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("x-apple.systempreferences")) {
        reportFailure(Tr::tr("Diese Systemeinstellung gibt es nur auf dem Mac – unter Linux ist dafür nichts "
                             "freizugeben."));
        return false;
    }
    const QString what = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    if (url.isLocalFile() && !QFileInfo::exists(what)) {
        reportFailure(gone(what));
        return false;
    }
    // The desktop's opener, found like every desktop tool: without it (or
    // when it refuses at once, as with no handler for the kind) nothing opens,
    // and the user is told instead of a click that does nothing.
    const QString opener = ToolTable::resolve(QStringLiteral("/usr/bin/xdg-open"));
    if (opener.isEmpty()) {
        reportFailure(Workspace::notOpened(named(what), noOpener()));
        return false;
    }
    QString why;
    if (runOpener(opener, what, &why))
        return true;
    reportFailure(Workspace::notOpened(named(what), why));
    return false;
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

bool DesktopWorkspace::openFolderOnly(const QString &folder, const QString &shown)
{
    const QString failed = Tr::tr("„%1“ ließ sich nicht im Dateimanager zeigen. %2");
    if (folder.isEmpty())
        return false;
    if (!QFileInfo(folder).isDir()) {
        reportFailure(gone(shown));
        return false;
    }
    const QString opener = ToolTable::resolve(QStringLiteral("/usr/bin/xdg-open"));
    if (opener.isEmpty()) {
        reportFailure(failed.arg(named(shown), noOpener()));
        return false;
    }
    // "/." resolves only through a folder: whatever took its place (a link
    // is followed, a file is not entered) cannot be run by the opener.
    QString target = QFileInfo(folder).absoluteFilePath();
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    target += QLatin1Char('.');
    QString why;
    if (runOpener(opener, target, &why))
        return true;
    reportFailure(failed.arg(named(shown), why));
    return false;
}

bool DesktopWorkspace::reveal(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    if (askFileManager(QStringLiteral("ShowItems"), paths))
        return true;
    return openFolderOnly(QFileInfo(QFileInfo(paths.first()).absoluteFilePath()).absolutePath(), paths.first());
}

bool DesktopWorkspace::showFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isDir()) {
        reportFailure(gone(path));
        return false;
    }
    if (askFileManager(QStringLiteral("ShowFolders"), {path}))
        return true;
    return openFolderOnly(path, path);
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
