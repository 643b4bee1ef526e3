/*
 * Holds the process-wide running-application list and launcher, each reached through an atomic
 * pointer that a replacement can occupy. While a pointer is null, calls fall through to an object
 * built on first use and kept afterwards. Both defaults take readBundle as the function that names
 * bundles.
 */
#include "RunningApplications.h"

#include "Clock.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace RunningApplications {

namespace {

std::atomic<RunningApps *> g_apps{nullptr};
std::atomic<AppLauncher *> g_launcher{nullptr};

// Launches and quits are observed on the GUI thread, whichever thread asks first.
ProcRunningApps &processList()
{
    static ProcRunningApps *apps = [] {
        auto *list = new ProcRunningApps(readBundle, Clock::system());
        // The first caller may be on a worker thread, so the list is handed to the application's
        // thread. Without an application object it stays where it was created.
        if (QCoreApplication *app = QCoreApplication::instance())
            list->moveToThread(app->thread());
        return list;
    }();
    return *apps;
}

} // namespace

BundleFacts readBundle(const QString &bundlePath)
{
    BundleFacts facts;
    // The read stops at 1 MiB (1 << 20); a missing or undecodable plist leaves only the name,
    // taken from the folder.
    const auto info = PropertyList::readDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"), 1 << 20);
    if (info) {
        facts.bundleID = PropertyList::string(*info, QStringLiteral("CFBundleIdentifier"));
        facts.executable = PropertyList::string(*info, QStringLiteral("CFBundleExecutable"));
        facts.name = PropertyList::string(*info, QStringLiteral("CFBundleDisplayName"));
        if (facts.name.isEmpty())
            facts.name = PropertyList::string(*info, QStringLiteral("CFBundleName"));
    }
    if (facts.name.isEmpty())
        facts.name = QFileInfo(bundlePath).completeBaseName();
    return facts;
}

RunningApps &shared()
{
    if (RunningApps *apps = g_apps.load())
        return *apps;
    return processList();
}

AppLauncher &launcher()
{
    if (AppLauncher *l = g_launcher.load())
        return *l;
    // Uses processList() and not shared(), so a replaced list does not reach this launcher.
    static ProcessAppLauncher desktop(readBundle, &processList());
    return desktop;
}

void setShared(RunningApps *apps) { g_apps.store(apps); }
void setLauncher(AppLauncher *l) { g_launcher.store(l); }

QString bundleOf(const QString &executablePath) { return ProcRunningApps::bundleOf(executablePath); }

QList<Process> processes() { return shared().processes(); }

QList<Process> applications() { return shared().applications(); }

} // namespace RunningApplications
