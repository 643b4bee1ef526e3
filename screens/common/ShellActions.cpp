/*
 * Passes requests from QML to the handlers the shell has filled in; an unset handler turns the
 * request into a no-op. The about panel, section changes and removal go straight to their own
 * modules instead, and removal results come back as signals.
 */
#include "ShellActions.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "Sections.h"
#include "SelfRemoval.h"
#include "UpdateCenterLink.h"
#include "WaitingWork.h"

#include <QQmlEngine>

ShellActions &ShellActions::shared()
{
    static ShellActions *instance = new ShellActions;
    return *instance;
}

ShellActions *ShellActions::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine would take ownership of the returned object and delete the instance
    // that C++ callers still share.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void ShellActions::requestQuit()
{
    if (quit)
        quit();
}

void ShellActions::open(const QString &id)
{
    if (openWindow)
        openWindow(id);
}

void ShellActions::showSettings()
{
    if (openSettings)
        openSettings();
}

void ShellActions::showAbout() { AppInfo::showAboutPanel(); }

void ShellActions::goToBackground()
{
    if (enterBackground)
        enterBackground();
}

void ShellActions::showSection(const QString &section)
{
    // An unknown name leaves the earlier requested section in place, yet the window still comes
    // forward.
    if (const auto item = Sections::fromRaw(section))
        UpdateCenterLink::shared().setRequestedSection(*item);
    BackgroundMode::shared().showMainWindow();
}

void ShellActions::loadRemovalPreview()
{
    WaitingWork::run([] { return SelfRemoval::preview(); }).then(this, [this](const QString &report) {
        emit removalPreviewReady(report);
    });
}

void ShellActions::removeQuorvel()
{
    SelfRemoval::run().then(this, [this](const std::optional<QString> &failure) {
        if (failure)
            emit removalFailed(*failure);
    });
}

#include "moc_ShellActions.cpp"
