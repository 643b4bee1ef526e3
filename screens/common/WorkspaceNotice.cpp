#include "WorkspaceNotice.h"

#include "FloatingNotice.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace WorkspaceNotice {

namespace {
constexpr double kHideAfterSeconds = 8;
} // namespace

void show(const QString &message)
{
    // A caller that told its own, fuller notice of the failure (the help's
    // handbook with its path) keeps it; so does any other notice shown.
    if (FloatingNotice::isVisible())
        return;
    FloatingNotice::show(QStringLiteral("exclamationmark.triangle"),
                         QCoreApplication::translate("WorkspaceNotice", "Nicht verfügbar"), message, std::nullopt, {},
                         kHideAfterSeconds);
}

void install()
{
    // Reports come from workers too (Reveal asks off the GUI thread).
    Workspace::setFailureReporter([](const QString &message) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [message] { show(message); }, Qt::QueuedConnection);
    });
}

} // namespace WorkspaceNotice
