#include "CleanupRunner.h"

#include "Paths.h"

namespace CleanupRunner {

const QSet<CleanupCategory> &vanishWithTrash()
{
    static const QSet<CleanupCategory> set{CleanupCategory::installers, CleanupCategory::abortedDownloads};
    return set;
}

Report run(const QList<CleanupItem> &, bool, const Progress &) { return {}; }

std::optional<QString> recheck(const CleanupItem &, const CleanupGuard::OpenFiles &) { return std::nullopt; }

QString logFile() { return Paths::appLogs() + QStringLiteral("/Bereinigen.log"); }

} // namespace CleanupRunner
