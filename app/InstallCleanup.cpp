#include "InstallCleanup.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "DiskImages.h"
#include "FloatingNotice.h"
#include "Paths.h"
#include "Shell.h"
#include "ShellActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(InstallCleanup)
};

const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");
constexpr double kDetachTimeout = 30;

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
    const QVariant id = AppInfo::infoDictionary().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() == QMetaType::QString && !id.toString().isEmpty())
        return id.toString();
    return QStringLiteral("com.pelkam.Quorvel");
}

void quitApp()
{
    BackgroundMode::quitAllowed = true;
    BackgroundMode::shared().stopGrace();
    FloatingNotice::hide();
    if (ShellActions::shared().quit)
        ShellActions::shared().quit();
    else
        QCoreApplication::quit();
}

void announce(const QStringList &files)
{
    show(InstallCleanup::report(files), [files](int index) {
        if (index == 0 && !files.isEmpty())
            DiskImages::trash(files); // what stays where it was is not worth a message
    });
}

} // namespace

namespace InstallCleanup {

bool isOnVolume(const QString &bundlePath)
{
    return Paths::macPath(QDir::cleanPath(bundlePath)).startsWith(QLatin1String("/Volumes/"));
}

KitAlert::Alert warning()
{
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

Ejected eject(const QString &bundleID)
{
    Ejected result;
    for (const DiskImages::AttachedImage &image : DiskImages::images(bundleID)) {
        bool all = true;
        for (const QString &mount : image.mounts) {
            const Shell::Result r = Shell::run(kHdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-quiet")},
                                               kDetachTimeout);
            if (r.status != 0) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        result.volumes << image.mounts;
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
    QThreadPool *pool = QThreadPool::globalInstance();
    return QtConcurrent::run(pool, [bundleID] { return eject(bundleID); })
        .then(QCoreApplication::instance(), [](const Ejected &ejected) {
            if (!ejected.volumes.isEmpty())
                announce(ejected.files);
        });
}

} // namespace InstallCleanup
