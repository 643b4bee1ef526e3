#pragma once

// Parts of a test that run as another user (nobody, through setpriv), or that
// the helper judges for that user, reach only fixtures in folders that user
// may pass. Every fixture lies in the temporary folder, which a test run
// makes passable for others (quorvel_test_properties); a temporary folder
// behind a folder that others cannot pass (a clone in a private home, a
// hand-set TMPDIR) makes such a test skip, naming that folder, instead of
// failing on a refusal it caused itself.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace OtherUser {

// The first folder on the way to `path` (itself included) that other users
// may not pass; none when each one lets them.
inline std::optional<QString> closedFolderOnWayTo(const QString &path)
{
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList way{QStringLiteral("/")};
    for (const QString &name : full.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        way << (way.size() == 1 ? QString() : way.last()) + QLatin1Char('/') + name;
    for (const QString &folder : std::as_const(way)) {
        struct stat st{};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            break; // what does not exist yet closes nothing
        if (S_ISDIR(st.st_mode) && !(st.st_mode & S_IXOTH))
            return folder;
    }
    return std::nullopt;
}

// Why the user nobody cannot reach fixtures in the temporary folder here;
// none when it can.
inline std::optional<QString> fixturesClosed()
{
    if (const auto closed = closedFolderOnWayTo(QDir::tempPath()))
        return QStringLiteral("the user nobody cannot reach the temporary folder %1: %2 is closed to other users "
                              "(ctest gives the tests a temporary folder that others can reach)")
            .arg(QDir::tempPath(), *closed);
    return std::nullopt;
}

// Why a part of a test cannot run as nobody over fixtures in the temporary
// folder here; none when it can.
inline std::optional<QString> unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root: a part runs as the user nobody through setpriv");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("needs setpriv (util-linux): a part runs as the user nobody");
    return fixturesClosed();
}

// setpriv's arguments that run `program` with `arguments` as nobody.
inline QStringList asNobody(const QString &program, const QStringList &arguments = {})
{
    return QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), program}
        + arguments;
}

} // namespace OtherUser

// Skips the test function, saying why, when no part of it can run as nobody here.
#define QUORVEL_SKIP_WITHOUT_OTHER_USER()                                  \
    do {                                                                   \
        if (const std::optional<QString> whyNot = OtherUser::unavailable()) \
            QSKIP(qPrintable(*whyNot));                                    \
    } while (false)

// Skips the test function, saying why, when nobody cannot reach the fixtures.
#define QUORVEL_SKIP_UNLESS_OTHERS_REACH_FIXTURES()                            \
    do {                                                                       \
        if (const std::optional<QString> whyNot = OtherUser::fixturesClosed()) \
            QSKIP(qPrintable(*whyNot));                                        \
    } while (false)
