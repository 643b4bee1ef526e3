// The installers category: disk images and installer packages in ~/Downloads,
// proposed only when the application inside is installed in the same or a
// newer version. Images are attached read-only at a private mount point,
// packages expanded into a private folder (BundleInfo.cpp).
#include "BundleInfo.h"
#include "CleanupScanner.h"
#include "ScanSupport.h"
#include "VersionNumber.h"

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

// Installers are judged in two passes over the same list. The first opens every image or package
// that is not attached, in parallel, and stores the bundles found under the installer's index. The
// second runs sequentially, looks for the first contained bundle whose identifier belongs to an
// installed application, and compares the two versions to choose status, detail and reason. The
// index ties the passes together, so the installer list must keep its order and size between them.
bool isInstallerExtension(const QString &ext)
{
    return ext == QLatin1String("dmg") || ext == QLatin1String("pkg") || ext == QLatin1String("mpkg");
}

// Used both for unrecognisable contents and for an application that is not installed, which is why
// the wording covers the two cases.
QString notReadableReason()
{
    return tr("Die enthaltene App ist nicht installiert (oder nicht erkennbar) – vielleicht brauchst du den "
              "Installer noch.");
}

} // namespace

QList<CleanupItem> installers(const Context &context)
{
    // One snapshot serves both passes, so an image skipped while opening is the same one reported
    // as attached later.
    const QSet<QString> attached = mountedImagePaths();
    QList<Entry> installers;
    for (const Entry &e : list(CleanupGuard::downloads())) {
        if (isInstallerExtension(extension(e.name).toLower()))
            installers << e;
    }
    // Each installer is opened in a private folder of its own: all at once.
    QList<QList<BundleInfo>> contents(installers.size());
    QList<std::function<void()>> jobs;
    for (qsizetype i = 0; i < installers.size(); ++i) {
        const Entry &e = installers.at(i);
        // No job is created, so the slot of an attached image stays an empty list.
        if (attached.contains(e.path))
            continue;
        // The job holds references into installers and contents; neither list may be resized until
        // the jobs have finished. Each job writes only to its own slot, so no lock is needed.
        jobs << [&e, &bundles = contents[i]] {
            bundles = extension(e.name).toLower() == QLatin1String("dmg") ? bundlesInImage(e.path)
                                                                           : bundlesInPackage(e.path);
        };
    }
    // Opening waits for tools, not the disk: beside the walks, not in their place.
    togetherWaiting(jobs);

    QList<CleanupItem> out;
    for (qsizetype i = 0; i < installers.size(); ++i) {
        const Entry &e = installers.at(i);
        const QString ext = extension(e.name).toLower();
        // Starts as likely and not preselected. An application that is not installed keeps these
        // values; the other branches replace the status.
        CleanupItem item = finding(CleanupCategory::installers, e.path, e.name, {}, sizeOf({e.path}),
                                   CleanupItem::Status::likely(), false);
        item.modified = modified(e.path);

        // Must come before the contents are looked at: the empty slot of an attached image would
        // otherwise read as unrecognisable contents.
        if (attached.contains(e.path)) {
            item.status = CleanupItem::Status::blocked(tr("Das Disk-Image ist gerade eingebunden – erst auswerfen."));
            item.detail = tr("Disk-Image ist eingebunden");
            item.reason = tr("Eingebunden");
            out << item;
            continue;
        }

        const QList<BundleInfo> &bundles = contents.at(i);
        std::optional<BundleInfo> bundle;
        std::optional<InstalledApp> app;
        // Bundles are tried in the order they were found, and the search ends at the first one
        // that is installed. With a helper that is not installed followed by an application that
        // is, the application is compared.
        for (const BundleInfo &b : bundles) {
            for (const InstalledApp &a : context.apps) {
                if (a.bundleID == b.id) {
                    app = a;
                    break;
                }
            }
            if (app) {
                bundle = b;
                break;
            }
        }

        // app and bundle are set together, so past this point both can be dereferenced.
        if (!app) {
            item.detail = bundles.isEmpty() ? tr("Inhalt nicht erkennbar") : tr("App nicht installiert");
            item.reason = notReadableReason();
            out << item;
            continue;
        }
        const std::optional<VersionNumber> installed = VersionNumber::parse(app->version);
        const std::optional<VersionNumber> inside = VersionNumber::parse(bundle->version);
        // With 5.1 installed and 5.2 inside, the installer is still needed and becomes information
        // only; with 5.2 installed it is proposed.
        if (installed && inside && *installed < *inside) {
            item.status = CleanupItem::Status::infoOnly(
                tr("Enthält eine neuere Version (%1) als installiert (%2) – wird noch gebraucht.")
                    .arg(bundle->version.value_or(QString()), app->version.value_or(QString())));
            item.detail = tr("%1 %2 – neuer als installiert").arg(app->name, bundle->version.value_or(QString()));
            item.reason = item.status.reason;
        } else {
            item.status = CleanupItem::Status::safe();
            // The only branch that preselects an installer.
            item.preselected = true;
            item.detail = tr("%1 %2 – installiert (%3)")
                              .arg(app->name, bundle->version.value_or(QString()),
                                   app->version.value_or(QStringLiteral("–")));
            item.reason = tr("Die enthaltene App ist bereits installiert – der Installer wird nicht mehr gebraucht.");
        }
        out << item;
    }
    return out;
}

} // namespace CleanupScanner::Scanners
