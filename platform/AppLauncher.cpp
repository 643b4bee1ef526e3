/*
 * Starts the program inside an app bundle and finds the desktop entry that handles a URL's scheme.
 * openApplication() takes the executable's name from the bundle reader, lets runProblem() check
 * that this machine can run the file, and then starts it detached. Failures come back as
 * translated text in the result instead of a process id. opener() asks xdg-mime and reports only
 * entries that can be found. The recording variant starts nothing: it notes requests and gives
 * prepared answers, with a mutex around its shared data.
 */
#include "AppLauncher.h"

#include "ToolTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstddef>
#include <cstring>
#include <elf.h>

namespace {

// Class, byte order and machine of an ELF header; empty when it is none.
QByteArray elfIdentity(const QByteArray &head)
{
    // The result is four bytes, for example 02 01 3E 00 for x86-64, while a little-endian 64-bit
    // ARM file ends in B7 00. Input shorter than a full 64-bit header counts as no ELF.
    if (head.size() < qsizetype(sizeof(Elf64_Ehdr)) || !head.startsWith(QByteArray(ELFMAG, SELFMAG)))
        return {};
    // e_machine sits at the same offset in 32- and 64-bit headers.
    return head.mid(EI_CLASS, 2) + head.mid(offsetof(Elf64_Ehdr, e_machine), 2);
}

QByteArray ownElfIdentity()
{
    // Read once and kept for the life of the process. If it stays empty, runProblem() accepts no
    // ELF file, only scripts.
    static const QByteArray own = [] {
        QFile self(QStringLiteral("/proc/self/exe"));
        return self.open(QIODevice::ReadOnly) ? elfIdentity(self.read(sizeof(Elf64_Ehdr))) : QByteArray();
    }();
    return own;
}

} // namespace

ProcessAppLauncher::ProcessAppLauncher(BundleReader reader, ProcRunningApps *running)
    : m_reader(std::move(reader))
    , m_running(running)
{
}

// Returns nullopt when the program can be started, otherwise the message to show. The checks go
// from missing file to wrong processor, so the first one that fails names the cause.
std::optional<QString> ProcessAppLauncher::runProblem(const QString &program)
{
    const QFileInfo info(program);
    if (!info.isFile())
        return QCoreApplication::translate("AppLauncher", "Die Programmdatei fehlt.");
    if (!info.isExecutable())
        return QCoreApplication::translate("AppLauncher", "Die Programmdatei ist nicht ausführbar.");
    QFile f(program);
    if (!f.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("AppLauncher", "Die Programmdatei lässt sich nicht lesen.");
    const QByteArray head = f.read(sizeof(Elf64_Ehdr));
    if (head.startsWith("#!")) {
        // For "#!/usr/bin/env python3" this gives "/usr/bin/env": only the interpreter itself is
        // checked, not its arguments. simplified() also handles a space after "#!".
        const QByteArray interpreter = head.mid(2).split('\n').value(0).simplified().split(' ').value(0);
        const QFileInfo interp(QFile::decodeName(interpreter));
        if (interp.isAbsolute() && interp.isFile() && interp.isExecutable())
            return std::nullopt;
        return QCoreApplication::translate("AppLauncher", "Der Interpreter des Programms fehlt auf diesem Rechner.");
    }
    const QByteArray identity = elfIdentity(head);
    if (!identity.isEmpty() && identity == ownElfIdentity())
        return std::nullopt;
    // A Mach-O, or an ELF for another processor.
    return QCoreApplication::translate("AppLauncher", "Das Programm läuft nicht auf diesem Rechner.");
}

AppLauncher::Result ProcessAppLauncher::openApplication(const QString &bundlePath, const QStringList &files)
{
    if (!QFileInfo(bundlePath).isDir())
        return {std::nullopt, QCoreApplication::translate("AppLauncher", "Die App wurde nicht gefunden.")};
    const BundleFacts facts = m_reader ? m_reader(bundlePath) : BundleFacts{};
    const QString name = facts.executable;
    // The name is appended to the bundle's program folder, so it must be a single file name that
    // cannot lead out of that folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
        return {std::nullopt, QCoreApplication::translate("AppLauncher", "Die App nennt keine Programmdatei.")};
    const QString program = bundlePath + QStringLiteral("/Contents/MacOS/") + name;
    if (const auto problem = runProblem(program))
        return {std::nullopt, *problem};
    qint64 pid = 0;
    // The program outlives this process, gets the files as plain arguments and starts in the
    // folder that holds the bundle.
    if (!QProcess::startDetached(program, files, QFileInfo(bundlePath).absolutePath(), &pid) || pid <= 0)
        return {std::nullopt, QCoreApplication::translate("AppLauncher", "Das Programm ließ sich nicht starten.")};
    return {pid, {}};
}

std::optional<QString> ProcessAppLauncher::opener(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme becomes part of a tool argument, so only the plain form passes. It must begin
    // with a letter, which also turns away a URL without a scheme.
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    if (!plain.match(scheme).hasMatch())
        return std::nullopt;
    const QString tool = ToolTable::resolve(QStringLiteral("/usr/bin/xdg-mime"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(tool, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // Blocks the calling thread for up to toolTimeoutMs. A tool that could not start ends up here
    // too.
    if (!p.waitForFinished(toolTimeoutMs)) {
        p.kill();
        // Gives the killed tool time to end before the QProcess is destroyed.
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    // Only the first line counts: "viewer.desktop\n" becomes "viewer.desktop".
    const QString id = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')).value(0).trimmed();
    // The entry must be readable, as a bundle must be for its identifier.
    if (!DesktopEntries::find(id))
        return std::nullopt;
    // Reached only for an entry that was found; without a running-apps object the id is just
    // returned.
    if (m_running)
        m_running->addDesktopApplication(id);
    return id;
}

// ---- RecordingAppLauncher

AppLauncher::Result RecordingAppLauncher::openApplication(const QString &bundlePath, const QStringList &files)
{
    const Request r{bundlePath, files};
    {
        // The lock ends with this block, before answer is called, so that callback may use
        // requests() without a deadlock.
        QMutexLocker lock(&m_lock);
        m_requests << r;
    }
    // Without a prepared answer the launch counts as successful, with process id 1.
    return answer ? answer(r) : Result{1, {}};
}

std::optional<QString> RecordingAppLauncher::opener(const QUrl &url)
{
    QMutexLocker lock(&m_lock);
    // The lookup uses the lowercase scheme, so the keys in openers must be lowercase to match.
    const auto it = openers.constFind(url.scheme().toLower());
    return it == openers.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QList<RecordingAppLauncher::Request> RecordingAppLauncher::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}
