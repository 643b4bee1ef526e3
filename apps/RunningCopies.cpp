#include "RunningCopies.h"

#include "ResolvedPath.h"

#include <QDir>

namespace RunningCopies {

QList<RunningApp> of(const InstalledApp &app, const RunningApps &apps)
{
    const QString listed = QDir::cleanPath(app.url);
    // A process names its bundle by the program's real path.
    const QString real = ResolvedPath::of(listed, true);
    QList<RunningApp> out;
    for (const RunningApp &p : apps.applications()) {
        const QString bundle = QDir::cleanPath(p.bundlePath);
        if (bundle == listed || bundle == real)
            out << p;
    }
    return out;
}

} // namespace RunningCopies
