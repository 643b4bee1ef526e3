#include "CleanupRunner.h"
#include "RunnerSteps.h"

#include "CleanupScanner.h"
#include "RunningApplications.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace CleanupRunner {

namespace {

// The display name of the first running application with `bundleID`.
std::optional<QString> runningName(const QString &bundleID, const QList<RunningApplications::Process> &running)
{
    for (const RunningApplications::Process &app : running) {
        if (app.bundleID == bundleID)
            return app.name.isEmpty() ? bundleID : app.name;
    }
    return std::nullopt;
}

} // namespace

namespace Steps {

std::optional<QString> recheck(const CleanupItem &item, const CleanupGuard::OpenFiles &openFiles, Identities *seen)
{
    if (!item.status.isSelectable())
        return QCoreApplication::translate("CleanupRunner", "Nicht auswählbar");

    if (!item.requiresClosed.isEmpty()) {
        const QList<RunningApplications::Process> running = RunningApplications::applications();
        for (const QString &id : item.requiresClosed) {
            if (const auto name = runningName(id, running))
                return QCoreApplication::translate("CleanupRunner", "„%1“ läuft – bitte beenden und erneut bereinigen.").arg(*name);
        }
    }

    if (!item.isFileFinding())
        return std::nullopt;

    // Without a full list of open files nothing can be called unused.
    if (!openFiles.complete)
        return QCoreApplication::translate("CleanupRunner", "Geöffnete Dateien ließen sich nicht prüfen – bitte erneut bereinigen.");

    for (const QString &target : item.paths()) {
        if (const auto reason = CleanupGuard::violation(target, item.category))
            return *reason + QStringLiteral(": ") + target;
        const std::optional<Trash::Identity> identity = Trash::identify(target);
        if (identity && CleanupGuard::isInUse(target, openFiles))
            return QCoreApplication::translate("CleanupRunner", "Wird gerade benutzt: %1").arg(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1));
        if (seen && identity)
            seen->insert(target, *identity);
    }

    if (item.modified && item.category != CleanupCategory::caches && item.category != CleanupCategory::trash) {
        const std::optional<QDateTime> now = CleanupScanner::modified(item.url);
        if (now && item.modified->msecsTo(*now) > 1000)
            return QCoreApplication::translate("CleanupRunner", "Hat sich seit dem Suchen geändert – bitte erneut prüfen.");
    }
    return std::nullopt;
}

} // namespace Steps

std::optional<QString> recheck(const CleanupItem &item, const CleanupGuard::OpenFiles &openFiles)
{
    return Steps::recheck(item, openFiles, nullptr);
}

} // namespace CleanupRunner
