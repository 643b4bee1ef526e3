// The privileged pieces shared by the restore and the bundle replacement:
// administrator command lines, the prompt runner, helper stages judged by
// the disk, and the places next to and in the Trash.

#include "Restore.h"

#include "FdWalk.h"
#include "FileStep.h"
#include "HelperMessage.h"
#include "HelperPolicy.h"
#include "Paths.h"
#include "Privileged.h"
#include "PrivilegedShellCommand.h"
#include "Shell.h"
#include "ToolTable.h"
#include "Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateSafety {

namespace {

QString failedText() { return QCoreApplication::translate("UpdateSafety", "Der Vorgang mit Administratorrechten ist fehlgeschlagen."); }
QString cancelledText() { return QCoreApplication::translate("UpdateSafety", "Abgebrochen – kein Admin-Passwort eingegeben."); }

bool isDirectoryNoLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace


std::optional<QString> policyViolation(const QList<PrivilegedOp> &ops)
{
    const Privileged::Environment env = Privileged::environment();
    const std::optional<HelperPolicy> policy = env.policy
        ? env.policy()
        : std::optional<HelperPolicy>(HelperPolicy(quint32(::getuid()), quint32(::getgid()), Paths::home(),
                                                   Paths::systemRoot()));
    if (!policy)
        return failedText();
    for (const PrivilegedOp &op : ops) {
        if (const std::optional<QString> reason = policy->violation(op))
            return HelperMessage::localized(*reason);
    }
    return std::nullopt;
}

std::optional<Failure> runAsAdmin(const QString &command, const QString &prompt, const QList<PrivilegedOp> &shown)
{
    Privileged::offerHelperIfNeeded();
    AdminPrompt::Runner runner = Privileged::environment().promptRunner;
    if (!runner) {
        runner = [](const QString &tool, const QStringList &args, double timeout) {
            const Shell::Result r = Shell::run(tool, args, timeout);
            const bool there = r.status == -1 && !ToolTable::resolve(tool).isEmpty();
            return AdminPrompt::ToolResult{there ? AdminPrompt::startFailedStatus : r.status, r.output, r.error};
        };
    }
    // The command's status travels on standard output and the line itself
    // ends with 0: a status of the prompt tool is then always its own (pkexec
    // answers 126 for a dismissed dialog, which a command could also return).
    const QString line = QLatin1String("( ") + command
        + QLatin1String(" ) >&2; echo \"quorvel-step 0 $?\"; exit 0");
    FileStep::before("privileged");
    const AdminPrompt::Result run =
        AdminPrompt::run(line, prompt, Privileged::promptTimeoutSeconds, runner, Privileged::shownSteps(shown));
    if (run.verdict == AdminPrompt::Verdict::cancelled)
        return Failure{cancelledText()};
    if (run.verdict == AdminPrompt::Verdict::ran) {
        const std::optional<int> status = Privileged::stepStatuses(run.output, 1).value(0);
        if (status && *status == 0)
            return std::nullopt;
    }
    qWarning("UpdateSafety: administrator command failed: %s", qUtf8Printable(run.error.trimmed()));
    return Failure{failedText()};
}

bool runStage(const QList<PrivilegedOp> &ops, bool stopOnError, const QString &prompt,
              const std::function<bool()> &onDisk, QString *firstFailure, bool *keptForMount)
{
    FileStep::before("privileged", ops.isEmpty() ? QString() : ops.first().path() + ops.first().from());
    const Privileged::Outcome outcome = Privileged::perform(ops, stopOnError, prompt);
    if (outcome.failure)
        return false; // the prompt was dismissed or failed: nothing ran
    const auto failed = std::find_if(outcome.results.cbegin(), outcome.results.cend(),
                                     [](const auto &r) { return r.has_value(); });
    if (failed != outcome.results.cend()) {
        if (firstFailure)
            *firstFailure = **failed;
        if (keptForMount)
            *keptForMount = outcome.kept.contains(qsizetype(failed - outcome.results.cbegin()));
    }
    const bool clean = outcome.results.size() == ops.size()
        && std::all_of(outcome.results.cbegin(), outcome.results.cend(), [](const auto &r) { return !r; });
    // Without a clean answer the operations may still have run as root: the
    // disk says what happened, and nothing is sent a second time.
    return onDisk ? onDisk() : clean;
}

std::optional<QString> passwordWayViolation(const QList<PrivilegedOp> &ops)
{
    for (const PrivilegedOp &op : ops) {
        if (!op.walkedPath().isEmpty())
            return Privileged::helperProgramViolation(Privileged::helperProgram());
    }
    return std::nullopt;
}

bool occupied(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool holdsCopy(const QString &path, const Summary &expected)
{
    if (!isDirectoryNoLink(path))
        return false;
    Failure ignored;
    const std::optional<Summary> found = summary(path, &ignored);
    return found && *found == expected;
}

QString trashPlace(const QString &bundle, const QString &word, qint64 stamp)
{
    const QString trash = Paths::userTrash();
    if (::mkdir(QFile::encodeName(trash).constData(), 0700) == 0)
        ::chmod(QFile::encodeName(trash).constData(), 0700);
    const QString name = QFileInfo(bundle).completeBaseName() + QLatin1String(" (") + word + QLatin1Char(' ')
        + QString::number(stamp) + QLatin1String(").app");
    // A taken place is never written into: the move there would refuse it.
    for (int n = 1;; ++n) {
        const QString place = trash + QLatin1Char('/') + Trash::numberedName(name, n);
        if (!occupied(place) || n >= 1000)
            return place;
    }
}

bool renameNoReplace(const QString &from, const QString &to)
{
    FileStep::before("rename", from);
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (occupied(to))
        return false;
    return ::rename(f.constData(), t.constData()) == 0;
}

std::optional<QString> removeItem(const QString &path)
{
    if (!occupied(path))
        return std::nullopt;
    FileStep::before("delete", path);
    const QFileInfo info(path);
    FdWalk::Error error;
    const FdWalk::Fd dir = FdWalk::openDirectory(info.absolutePath(), false, &error);
    if (!dir.valid())
        return std::nullopt;
    // Named as the user knows it: the reason may reach the screen.
    const FdWalk::Error kept = FdWalk::removeTree(dir.get(), info.fileName(), Paths::macPath(path));
    if (!kept.otherVolume)
        return std::nullopt;
    qWarning("UpdateSafety: %s", qUtf8Printable(kept.text()));
    return kept.text();
}

} // namespace UpdateSafety
