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

#include <cstdio>
#include <optional>

namespace RunOnce {

namespace {

const QString unreadable = QStringLiteral("Auftrag nicht lesbar");
const QString skipped = QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)");

QString tr(const char *text) { return QCoreApplication::translate("RunOnce", text); }

// A variable that makes the loader or Qt load other code: root must not run
// with it, whatever started us.
std::optional<QString> injectingVariable()
{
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
    const QString resolved = HelperPolicy::resolvedPath(target);
    const QStringList mounts = VolumeBounds::mountsAtOrBelow(resolved.isEmpty() ? target : resolved);
    if (mounts.isEmpty())
        return std::nullopt;
    const QString mount = QDir::cleanPath(mounts.first());
    const QString shownTarget = Paths::macPath(target);
    const bool onTarget = mount == QDir::cleanPath(target) || (!resolved.isEmpty() && mount == QDir::cleanPath(resolved));
    return VolumeBounds::keptForMountText(shownTarget, onTarget ? shownTarget : Paths::macPath(mount));
}

void log(const HelperPolicy &policy, const PrivilegedOp &op, const std::optional<QString> &failure)
{
    const QString line = QStringLiteral("QuorvelHelper uid=%1 %2 → %3")
                             .arg(QString::number(policy.uid()), op.description(), failure ? *failure : QStringLiteral("OK"));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void report(const QString &position, const PrivilegedResponse &response)
{
    if (position.isEmpty())
        return;
    std::printf("quorvel-reply %s %s\n", position.toLatin1().constData(), response.toJson().toBase64().constData());
    std::fflush(stdout);
}

} // namespace

int run(const QStringList &arguments)
{
    QMap<QString, QString> values;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        values.insert(arguments.at(i), arguments.at(i + 1));
    static const QStringList known = {QStringLiteral("--run-once"), QStringLiteral("--uid"), QStringLiteral("--gid"),
                                      QStringLiteral("--home"),     QStringLiteral("--sysroot"), QStringLiteral("--report")};
    bool wellFormed = arguments.size() % 2 == 0 && values.size() * 2 == arguments.size();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        wellFormed = wellFormed && known.contains(it.key());
    QString position = values.value(QStringLiteral("--report"));
    bool okPosition = false;
    if (!position.isEmpty() && (position.toLongLong(&okPosition), !okPosition))
        position.clear();

    bool okUid = false, okGid = false;
    const quint32 uid = values.value(QStringLiteral("--uid")).toUInt(&okUid);
    const quint32 gid = values.value(QStringLiteral("--gid")).toUInt(&okGid);
    const QString home = values.value(QStringLiteral("--home"));
    const QString root = values.value(QStringLiteral("--sysroot"), QStringLiteral("/"));
    const auto decoded = QByteArray::fromBase64Encoding(values.value(QStringLiteral("--run-once")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<PrivilegedRequest> request =
        wellFormed && okUid && okGid && decoded ? PrivilegedRequest::fromJson(*decoded) : std::nullopt;
    PrivilegedResponse response;
    if (!request || !home.startsWith(QLatin1Char('/')) || !root.startsWith(QLatin1Char('/'))) {
        response.results = {unreadable};
        report(position, response);
        return 1;
    }
    if (const std::optional<QString> name = injectingVariable()) {
        const QString refused = tr("Nicht ausgeführt: die Umgebung des Hilfsprogramms enthält %1").arg(*name);
        response.results = QList<std::optional<QString>>(request->ops.size(), refused);
        report(position, response);
        return 1;
    }

    Paths::setSystemRoot(root);
    Paths::setHome(home);
    const HelperPolicy policy(uid, gid, home, root);
    int status = 0;
    for (const PrivilegedOp &op : request->ops) {
        if (status != 0 && request->stopOnError) {
            response.results.append(skipped);
            continue;
        }
        bool kept = false;
        std::optional<QString> failure = policy.violation(op);
        if (!failure && !op.walkedPath().isEmpty()) {
            failure = keptForMount(op.walkedPath());
            kept = failure.has_value();
        }
        if (!failure)
            failure = PrivilegedOperations::perform(op, policy, &kept);
        log(policy, op, failure);
        if (failure && status == 0)
            status = kept ? keptStatus : 1;
        if (failure && kept)
            response.kept.append(response.results.size());
        response.results.append(failure);
    }
    report(position, response);
    return status;
}

} // namespace RunOnce
