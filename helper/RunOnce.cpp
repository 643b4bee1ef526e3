/*
 * Carries out one base64-encoded request given on the command line and ends with an exit status,
 * with no connection involved. run() checks the argument form, then the environment, then the
 * caller, and a refusal at any of these replies and returns 1 before an operation starts. caller()
 * supplies the uid from which policyFor() builds the policy, and that policy then governs the
 * whole loop over the operations. Each operation passes the policy, then the mount check, then
 * PrivilegedOperations::perform(), and leaves one entry in the response. Log lines go to standard
 * error, so standard output carries just the reply.
 */
#include "RunOnce.h"

#include "HelperPolicy.h"
#include "Paths.h"
#include "PeerCheck.h"
#include "PrivilegedOperations.h"
#include "PrivilegedWire.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcessEnvironment>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace RunOnce {

namespace {

const QString unreadable = QStringLiteral("Auftrag nicht lesbar");
const QString skipped = QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)");
const QString notAUser = QStringLiteral("Nicht ausgeführt: die Passwortabfrage nennt keinen gewöhnlichen Benutzer");
const QString notTheHome = QStringLiteral("Nicht ausgeführt: der Benutzerordner gehört nicht zu diesem Benutzer");

QString tr(const char *text) { return QCoreApplication::translate("RunOnce", text); }

// A variable that makes the loader or Qt load other code: root must not run
// with it, whatever started us.
std::optional<QString> injectingVariable()
{
    // Names are matched by the shared list or by prefix, with case respected. "QML" has no
    // underscore, so QML2_IMPORT_PATH is caught as well. The first match is returned because the
    // refusal names one variable.
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names) {
        if (PeerCheck::injectingVariables().contains(name) || name.startsWith(QLatin1String("LD_"))
            || name.startsWith(QLatin1String("DYLD_")) || name.startsWith(QLatin1String("QT_"))
            || name.startsWith(QLatin1String("QML")))
            return name;
    }
    return std::nullopt;
}

// A mount point at or below the target, as root finds it right now: the
// target stays whole, as the app promised when it asked. The walk that
// follows judges every folder again.
std::optional<QString> keptForMount(const QString &target)
{
    // An empty resolved path means resolution gave nothing, so the target is looked up as it was
    // written.
    const QString resolved = HelperPolicy::resolvedPath(target);
    const QStringList mounts = VolumeBounds::mountsAtOrBelow(resolved.isEmpty() ? target : resolved);
    if (mounts.isEmpty())
        return std::nullopt;
    const QString mount = QDir::cleanPath(mounts.first());
    const QString shownTarget = Paths::macPath(target);
    // The lookup may have used the resolved path, so the mount is compared with both spellings. A
    // mount on the target itself is shown under the target's own name, one further down under its
    // own path.
    const bool onTarget = mount == QDir::cleanPath(target) || (!resolved.isEmpty() && mount == QDir::cleanPath(resolved));
    return VolumeBounds::keptForMountText(shownTarget, onTarget ? shownTarget : Paths::macPath(mount));
}

// The caller as the prompt tool names it (pkexec sets PKEXEC_UID for the
// program it runs): a number and nothing else.
std::optional<quint32> caller()
{
    // An unset variable reads as empty and gives no caller. Digits are checked by hand because
    // toUInt() would also take a sign or surrounding spaces.
    const QByteArray value = qgetenv("PKEXEC_UID");
    if (value.isEmpty() || value.size() > 10
        || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Ten digits can still overflow: 4294967295 converts, while 4294967296 leaves ok false and
    // yields no caller.
    bool ok = false;
    const quint32 uid = value.toUInt(&ok);
    return ok ? std::optional<quint32>(uid) : std::nullopt;
}

// The policy the daemon would give that caller: on "/" never root, the home
// from the user database. On a root of its own (the demo, the tests) as the
// daemon that the app starts there itself: root too, the home the caller's
// own folder in that root's Users (the entry's name unless another is
// given). `home` is the one the arguments name, or empty.
std::optional<HelperPolicy> policyFor(quint32 uid, const QString &root, const QString &home, QString *why)
{
    // run() passes the root already cleaned, so "/." also counts as the real root here and gets
    // the stricter rule.
    const bool ownRoot = root != QLatin1String("/");
    const std::optional<HelperPolicy> entry =
        ownRoot ? HelperPolicy::forStarter(uid, root) : HelperPolicy::forUser(uid, root);
    if (!entry) {
        *why = notAUser;
        return std::nullopt;
    }
    if (home.isEmpty())
        return entry;
    const QString asked = QDir::cleanPath(home);
    // On the real root a given home can merely confirm the database entry, not replace it.
    if (!ownRoot) {
        if (asked == entry->home())
            return entry;
        *why = notTheHome;
        return std::nullopt;
    }
    // The folder must be a direct child of Users: with root /demo, /demo/Users/x qualifies but
    // /demo/Users/x/y does not. lstat() does not follow a link in the last component, so a link to
    // a folder of the caller is refused too.
    struct stat st{};
    const bool own = QFileInfo(asked).path() == QDir::cleanPath(root + QStringLiteral("/Users"))
        && ::lstat(QFile::encodeName(asked).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
    if (!own) {
        *why = notTheHome;
        return std::nullopt;
    }
    return HelperPolicy(uid, entry->gid(), asked, root);
}

void log(const HelperPolicy &policy, const PrivilegedOp &op, const std::optional<QString> &failure)
{
    // All three values go into one arg() call, which substitutes in a single pass; a "%1" inside a
    // file name therefore stays as it is.
    const QString line = QStringLiteral("QuorvelHelper uid=%1 %2 → %3")
                             .arg(QString::number(policy.uid()), op.description(), failure ? *failure : QStringLiteral("OK"));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void report(const QString &position, const PrivilegedResponse &response)
{
    if (position.isEmpty())
        return;
    // The flush hands the line over at once even when standard output is a pipe, where stdio would
    // otherwise hold it in its buffer.
    std::printf("quorvel-reply %s %s\n", position.toLatin1().constData(), response.toJson().toBase64().constData());
    std::fflush(stdout);
}

} // namespace

int run(const QStringList &arguments)
{
    QMap<QString, QString> values;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        values.insert(arguments.at(i), arguments.at(i + 1));
    static const QStringList known = {QStringLiteral("--run-once"), QStringLiteral("--sysroot"), QStringLiteral("--home"),
                                      QStringLiteral("--report")};
    // A repeated option collapses in the map: "--home a --home b" has four arguments but one
    // entry, and 1 * 2 differs from 4, so the request is refused. An odd count fails as well.
    bool wellFormed = arguments.size() % 2 == 0 && values.size() * 2 == arguments.size();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        wellFormed = wellFormed && known.contains(it.key());
    // A position that does not parse as a number is cleared. report() then prints nothing, but the
    // request is still carried out.
    QString position = values.value(QStringLiteral("--report"));
    bool okPosition = false;
    if (!position.isEmpty() && (position.toLongLong(&okPosition), !okPosition))
        position.clear();

    const QString home = values.value(QStringLiteral("--home"));
    const QString root = values.value(QStringLiteral("--sysroot"), QStringLiteral("/"));
    const auto decoded = QByteArray::fromBase64Encoding(values.value(QStringLiteral("--run-once")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<PrivilegedRequest> request =
        wellFormed && decoded ? PrivilegedRequest::fromJson(*decoded) : std::nullopt;
    PrivilegedResponse response;
    // How many operations were meant is unknown here, so the reply holds a single result instead
    // of one for each operation.
    if (!request || (!home.isEmpty() && !home.startsWith(QLatin1Char('/'))) || !root.startsWith(QLatin1Char('/'))) {
        response.results = {unreadable};
        report(position, response);
        return 1;
    }
    if (const std::optional<QString> name = injectingVariable()) {
        const QString refused = tr("Nicht ausgeführt: die Umgebung des Hilfsprogramms enthält %1").arg(*name);
        // From here on the request is readable, so a refusal is repeated for each operation and
        // the results still match the request by index.
        response.results = QList<std::optional<QString>>(request->ops.size(), refused);
        report(position, response);
        return 1;
    }
    // This reason stands when caller() finds no uid; policyFor() replaces it when it refuses for a
    // cause of its own.
    QString why = notAUser;
    const std::optional<quint32> uid = caller();
    const std::optional<HelperPolicy> found =
        uid ? policyFor(*uid, QDir::cleanPath(root), home, &why) : std::nullopt;
    if (!found) {
        response.results = QList<std::optional<QString>>(request->ops.size(), why);
        report(position, response);
        return 1;
    }

    const HelperPolicy &policy = *found;
    Paths::setSystemRoot(policy.systemRoot());
    Paths::setHome(policy.home());
    int status = 0;
    for (const PrivilegedOp &op : request->ops) {
        // Skipped operations still get a result, which keeps the indexes aligned. Without
        // stopOnError the loop goes on after a failure.
        if (status != 0 && request->stopOnError) {
            response.results.append(skipped);
            continue;
        }
        bool kept = false;
        // The policy comes first, so mounts are not looked up for a path it refuses. perform()
        // asks the policy again right before acting.
        std::optional<QString> failure = policy.violation(op);
        if (!failure && !op.walkedPath().isEmpty()) {
            failure = keptForMount(op.walkedPath());
            kept = failure.has_value();
        }
        if (!failure)
            failure = PrivilegedOperations::perform(op, policy, &kept);
        log(policy, op, failure);
        // The first failure fixes the status: a kept mount followed by an ordinary failure ends
        // with 86, the reverse order with 1.
        if (failure && status == 0)
            status = kept ? keptStatus : 1;
        // This must precede the append below, while the size still equals this operation's index:
        // for the third operation it is 2.
        if (failure && kept)
            response.kept.append(response.results.size());
        response.results.append(failure);
    }
    report(position, response);
    return status;
}

} // namespace RunOnce
