#pragma once

// The helper program the password way runs in tests: the build's own where
// root alone can change it and every folder above it, as the app's bundle
// must be, and every user may reach; else (a clone in a folder of another
// user's, or in one closed to others) a copy of it that root owns, in the
// test's temporary folder.

#include "fixtures/BuildTree.h"
#include "PrivilegedShellCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace PromptHelper {

// Hands a child that cannot make a root-owned copy itself (one running as
// nobody) the program its parent found.
inline QString variable() { return QStringLiteral("QUORVEL_TEST_PROMPT_HELPER"); }

// Every folder above `path` lets others pass: a child running as nobody
// reaches the program too (a clone in a folder of mode 0700 does not).
inline bool reachableByOthers(const QString &path)
{
    for (QString at = QFileInfo(path).absolutePath();; at = QFileInfo(at).path()) {
        struct stat st{};
        if (::stat(QFile::encodeName(at).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (at == QLatin1String("/"))
            return true;
    }
}

inline QString program()
{
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_PROMPT_HELPER"))
        return qEnvironmentVariable("QUORVEL_TEST_PROMPT_HELPER");
    const QString built = BuildTree::helperExecutable();
    if (!Privileged::helperProgramViolation(built) && reachableByOthers(built))
        return built;
    // Made again where a fixture took the temporary folder it lay in.
    static QString copy;
    if (copy.isEmpty() || !QFile::exists(copy)) {
        const QString dir = QDir::tempPath() + QStringLiteral("/quorvel-helper-") + QString::number(::getpid());
        QDir().mkpath(dir);
        ::chmod(QFile::encodeName(dir).constData(), 0755);
        copy = dir + QStringLiteral("/QuorvelHelper");
        QFile::remove(copy);
        QFile::copy(built, copy);
        ::chmod(QFile::encodeName(copy).constData(), 0755);
    }
    return copy;
}

// What pkexec adds to the clean environment of the program it runs: the
// caller's uid. A stand-in prompt runs the command with it, as pkexec does.
inline QStringList callerEnvironment() { return {QStringLiteral("PKEXEC_UID=") + QString::number(::getuid())}; }

} // namespace PromptHelper
