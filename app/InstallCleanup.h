#pragma once

#include "KitAlert.h"

#include <QFuture>
#include <QString>
#include <QStringList>

// After an installation from a disk image: a warning when the app runs from a
// mounted volume, else the installation image is ejected quietly and its
// file offered for the Trash. Nothing is stored; every start looks afresh.
namespace InstallCleanup {

// Main thread; returns at once. The future ends once the work (and the
// report, when one is shown) has been handed on.
QFuture<void> run();

// Whether the bundle lies on a mounted volume: its path as macOS names it
// (relative to the system root) starts with "/Volumes/".
bool isOnVolume(const QString &bundlePath);

struct Ejected
{
    QStringList volumes; // every mount point of the images detached in full
    QStringList files;   // their ".dmg" files that still exist
    bool operator==(const Ejected &) const = default;
};

// Detaches every mounted image holding an app with this identifier (hdiutil,
// 30 s per mount point); an image with a failed detach is left out of both
// lists. Blocks: call it off the GUI thread.
Ejected eject(const QString &bundleID);

KitAlert::Alert warning();
// The question: the files are judged again, right before each goes, against
// what they were when it was shown.
KitAlert::Alert report(const QStringList &files);
// The files that changed after the question and stayed where they are.
KitAlert::Alert kept(const QStringList &files);

// Who shows the alerts; an empty function restores the kit window.
void setPresenter(KitAlert::Presenter presenter);

} // namespace InstallCleanup
