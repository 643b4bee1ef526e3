#include "CleanupWorld.h"

#include "Clock.h"
#include "MacTree.h"
#include "RunningApplications.h"
#include "ToolTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CleanupWorld {

namespace {

const char *const kTools[] = {"/usr/bin/pgrep", "/usr/sbin/lsof"};

QByteArray quoted(const QString &path) { return "'" + QFile::encodeName(path).replace("'", "'\\''") + "'"; }

bool writeTool(const MacTree &tree, const QString &macPath, const QByteArray &script, QString *error)
{
    const QString file = tree.path(macPath);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size()
        || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        *error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

} // namespace

bool installTools(const MacTree &tree, QString *error)
{
    // The machine's own tools, found as the tool table finds them without a tree.
    const QString pgrep = ToolTable::resolveIn(QStringLiteral("/"), QLatin1String(kTools[0]));
    const QString lsof = ToolTable::resolveIn(QStringLiteral("/"), QLatin1String(kTools[1]));
    if (pgrep.isEmpty() || lsof.isEmpty()) {
        *error = QStringLiteral("pgrep or lsof is missing (scripts/setup installs them)");
        return false;
    }
    // After exec, $$ is pgrep's own pid: it goes through the machine's
    // processes as the real one does and matches none.
    const QByteArray pgrepScript = "#!/bin/sh\nexec " + quoted(pgrep) + " -P \"$$\" \"$@\"\n";
    // The caller's block only; its exit status says whether it was listed.
    const QByteArray lsofScript = "#!/bin/sh\n" + quoted(lsof)
        + " \"$@\" | awk -v own=\"p$PPID\" '/^p/ { keep = ($0 == own); if (keep) seen = 1 } keep { print } "
          "END { exit seen ? 0 : 1 }'\n";
    return writeTool(tree, QLatin1String(kTools[0]), pgrepScript, error)
        && writeTool(tree, QLatin1String(kTools[1]), lsofScript, error);
}

void removeTools(const MacTree &tree)
{
    for (const char *tool : kTools)
        QFile::remove(tree.path(QLatin1String(tool)));
}

OwnProcesses::OwnProcesses()
    : m_machine(RunningApplications::readBundle, Clock::system())
{
}

QList<RunningApp> OwnProcesses::processes() const
{
    const qint64 own = QCoreApplication::applicationPid();
    QList<RunningApp> kept;
    for (const RunningApp &p : m_machine.processes()) {
        if (p.pid == own)
            kept << p;
    }
    return kept;
}

} // namespace CleanupWorld
