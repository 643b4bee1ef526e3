#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The running programs of this user, read from the process list (/proc). A
// program counts as an application when its executable lies directly in
// "<X>.app/Contents/MacOS/"; its identifier and name then come from that
// bundle's Info.plist. Blocks while it reads: call it off the GUI thread.
namespace RunningApplications {

struct Process
{
    qint64 pid = 0;
    QString executablePath; // physical, resolved
    QString bundlePath;     // "…/X.app", empty when not an application
    QString bundleID;       // CFBundleIdentifier, may be empty
    QString name;           // display name (CFBundleDisplayName, CFBundleName, else the bundle's name)

    bool isApplication() const { return !bundlePath.isEmpty(); }
    bool operator==(const Process &) const = default;
};

// Every process of the current user whose executable can be read, in process
// id order.
QList<Process> processes();

// Only those that are applications.
QList<Process> applications();

// The bundle around an executable path ("…/X.app"), or empty.
QString bundleOf(const QString &executablePath);

} // namespace RunningApplications
