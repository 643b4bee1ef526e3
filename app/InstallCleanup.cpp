/*
 * Start-up cleanup after an installation from a disk image. run() decides on the main thread
 * between the warning and the cleanup; the cleanup hands eject() to a worker and comes back to the
 * main thread with the result. announce() then takes a snapshot of each leftover file before it
 * asks, and trashAsSeen() passes these snapshots on, so the decision to trash rests on the state
 * the user was asked about. Alerts here go through show(), which lets a presenter set beforehand
 * take the place of the kit window.
 */
#include "InstallCleanup.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "DiskImages.h"
#include "FloatingNotice.h"
#include "Paths.h"
#include "Shell.h"
#include "ShellActions.h"
#include "Trash.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

namespace {

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(InstallCleanup)
};

const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");
constexpr double kDetachTimeout = 30;

// The holder lives in a function so that setPresenter() can reach it at any time; while it is
// empty, show() falls back to KitAlert::present().
KitAlert::Presenter &presenter()
{
    static KitAlert::Presenter p;
    return p;
}

void show(const KitAlert::Alert &alert, KitAlert::Answer answer)
{
    if (presenter())
        presenter()(alert, std::move(answer));
    else
        KitAlert::present(alert, std::move(answer));
}

QString ownIdentifier()
{
    // The type is checked first because a QVariant would also turn a number into text; a missing,
    // empty or non-string identifier gives the constant below.
    const QVariant id = AppInfo::infoDictionary().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() == QMetaType::QString && !id.toString().isEmpty())
        return id.toString();
    return QStringLiteral("com.pelkam.Quorvel");
}

void quitApp()
{
    // Set before quitting is asked for, so that whatever reads the flag on the way out already
    // finds it.
    BackgroundMode::quitAllowed = true;
    BackgroundMode::shared().stopGrace();
    FloatingNotice::hide();
    if (ShellActions::shared().quit)
        ShellActions::shared().quit();
    else
        QCoreApplication::quit();
}

// Each file is judged against what the question listed right before it
// goes: one that changed since (replaced, rewritten, made a folder) stays,
// and the user is told. One that is gone, or whose move fails, stays
// without a word: nothing of the user's was touched.
void trashAsSeen(const QList<DiskImages::SeenFile> &seen)
{
    const DiskImages::Trashed result = DiskImages::trash(seen);
    if (!result.changed.isEmpty())
        show(InstallCleanup::kept(result.changed), [](int) {});
}

void announce(const QStringList &files)
{
    // A file as the question showed it: what it is, not only its name.
    QList<DiskImages::SeenFile> seen;
    // A file that is gone by now has no identity and is not remembered.
    for (const QString &f : files) {
        if (const std::optional<ItemIdentity> s = ItemIdentity::at(f))
            seen << DiskImages::SeenFile{f, *s};
    }
    // The answer may come long after this function has returned, so it holds its own copy of the
    // snapshots. Index 0 is also the lone OK button of a report without files; the check for an
    // empty list keeps that click from trashing anything.
    show(InstallCleanup::report(files), [seen](int index) {
        if (index == 0 && !seen.isEmpty())
            trashAsSeen(seen);
    });
}

} // namespace

namespace InstallCleanup {

bool isOnVolume(const QString &bundlePath)
{
    // The path is cleaned first, so "/Volumes/../Applications/X.app" counts as
    // "/Applications/X.app" and not as a volume. The closing slash of the prefix keeps
    // "/VolumesOld" out.
    return Paths::macPath(QDir::cleanPath(bundlePath)).startsWith(QLatin1String("/Volumes/"));
}

KitAlert::Alert warning()
{
    // run() quits on index 0, so the order of the buttons matters; Escape takes the last one and
    // goes on.
    return {Tr::tr("Quorvel läuft direkt aus der DMG"),
            Tr::tr("Bitte Quorvel zuerst in den Ordner „Programme“ ziehen und von dort öffnen – sonst funktionieren "
                   "Berechtigungen, Hilfsdienst und Updates nicht zuverlässig."),
            {Tr::tr("Beenden"), Tr::tr("Trotzdem fortfahren")}};
}

KitAlert::Alert report(const QStringList &files)
{
    const QString done = Tr::tr("Quorvel ist installiert – die Installations-DMG wurde ausgeworfen.");
    if (files.isEmpty())
        return {Tr::tr("Installation abgeschlossen"), done, {Tr::tr("OK")}};
    return {Tr::tr("Installation abgeschlossen"),
            done + QStringLiteral("\n\n")
                + Tr::tr("Die Datei „%1“ wird nicht mehr gebraucht. In den Papierkorb legen?")
                      .arg(QFileInfo(files.first()).fileName()),
            {Tr::tr("In den Papierkorb"), Tr::tr("Behalten")}};
}

KitAlert::Alert kept(const QStringList &files)
{
    QStringList lines;
    for (const QString &f : files)
        lines << Tr::tr("„%1“ hat sich verändert, seit Quorvel gefragt hat, und bleibt, wo es ist.")
                     .arg(QFileInfo(f).fileName());
    return {Tr::tr("Nicht in den Papierkorb gelegt"), lines.join(QLatin1Char('\n')), {Tr::tr("OK")}};
}

Ejected eject(const QString &bundleID)
{
    Ejected result;
    for (const DiskImages::AttachedImage &image : DiskImages::images(bundleID)) {
        bool all = true;
        for (const QString &mount : image.mounts) {
            const Shell::Result r = Shell::run(kHdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-quiet")},
                                               kDetachTimeout);
            // One failed mount point ends the work on this image: with two mounts and the second
            // one busy, the first is already detached, yet the image adds nothing to the result.
            // The other images are still tried.
            if (r.status != 0) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        result.volumes << image.mounts;
        // The image may have no known backing file, hence the test before the dereference. The
        // suffix is compared in lower case, so "Quorvel.DMG" is offered too.
        if (image.file && QFileInfo(*image.file).suffix().toLower() == QLatin1String("dmg")
            && QFileInfo::exists(*image.file))
            result.files << *image.file;
    }
    return result;
}

void setPresenter(KitAlert::Presenter p) { presenter() = std::move(p); }

QFuture<void> run()
{
    if (isOnVolume(AppInfo::bundlePath())) {
        show(warning(), [](int index) {
            if (index == 0)
                quitApp();
        });
        return QtFuture::makeReadyFuture();
    }
    const QString bundleID = ownIdentifier();
    // The identifier is captured by value for the worker. The application object as context brings
    // the continuation back to its thread, where alerts may be shown; when nothing was detached,
    // the user sees nothing.
    return WaitingWork::run([bundleID] { return eject(bundleID); })
        .then(QCoreApplication::instance(), [](const Ejected &ejected) {
            if (!ejected.volumes.isEmpty())
                announce(ejected.files);
        });
}

} // namespace InstallCleanup
