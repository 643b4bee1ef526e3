// The macosInstallers category: Apple's full installer applications in the
// two application folders, proposed when they install the running release or
// an older one (the App Store fetches them again at any time).
#include "BundleInfo.h"
#include "CleanupScanner.h"
#include "Paths.h"
#include "ScanSupport.h"
#include "SystemInfo.h"

#include <array>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

// Finds installer applications by bundle identifier, derives the release from the file name
// through a fixed table, and compares it with the running system. Both sides are reduced to a pair
// of major and minor number, which std::array compares element by element from the front. The
// result decides between safe and likely, unless the installer is open or in use, which blocks it.
// A release whose name is not in the table counts as unrecognisable and is left for review, so the
// table needs an entry for each new release.
struct Release
{
    const char *name;
    std::array<qint64, 2> key;
};

// Searched in this order: "High Sierra" must be found before "Sierra".
constexpr Release kReleases[] = {
    {"Tahoe", {26, 0}},       {"Sequoia", {15, 0}},     {"Sonoma", {14, 0}},       {"Ventura", {13, 0}},
    {"Monterey", {12, 0}},    {"Big Sur", {11, 0}},     {"Catalina", {10, 15}},    {"Mojave", {10, 14}},
    {"High Sierra", {10, 13}}, {"Sierra", {10, 12}},    {"El Capitan", {10, 11}},
};

// The running macOS, read per scan (the tree's SystemVersion.plist), else
// what the process saw at its start.
VersionNumber runningVersion()
{
    if (auto v = SystemInfo::readSystemVersion(
            Paths::system(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"))))
        return *v;
    return SystemInfo::macOSVersion();
}

} // namespace

QList<CleanupItem> macosInstallers(const Context &context)
{
    const VersionNumber version = runningVersion();
    // value() returns 0 for a part that is absent, so a version with a major number only still
    // works.
    const qint64 major = version.parts.value(0);
    const qint64 minor = version.parts.value(1);
    // Up to 10.x the second number tells releases apart, later only the first does: 10.15.7 gives
    // {10, 15}, while 14.5 gives {14, 0} and so equals the table's entry for Sonoma.
    const std::array<qint64, 2> systemKey{major, major == 10 ? minor : 0};

    QList<CleanupItem> out;
    for (const QString &folder : {Paths::applications(), Paths::userApplications()}) {
        for (const Entry &e : list(folder)) {
            if (extension(e.name) != QLatin1String("app"))
                continue;
            const std::optional<BundleInfo> bundle = bundleInfo(e.path);
            // A prefix test, because the identifier continues differently for each release. A
            // renamed installer is still found this way, though its release may then be
            // unrecognisable.
            if (!bundle || !bundle->id.startsWith(QLatin1String("com.apple.InstallAssistant")))
                continue;
            const QString name = baseName(e.name);
            const Release *release = nullptr;
            for (const Release &r : kReleases) {
                if (name.contains(QLatin1String(r.name), Qt::CaseInsensitive)) {
                    release = &r;
                    break;
                }
            }
            // On macOS 14.5, Sequoia {15, 0} is greater than {14, 0} and therefore newer; Sonoma
            // is equal and Ventura smaller, so neither is.
            const bool newer = release && release->key > systemKey;
            const bool beta = name.contains(QLatin1String("beta"), Qt::CaseInsensitive);

            // The order matters: an open or used installer is blocked whatever its release, and
            // only then do an unknown release, a newer one or a beta lower the status to likely.
            CleanupItem::Status status = CleanupItem::Status::safe();
            if (context.running.contains(bundle->id))
                status = CleanupItem::Status::blocked(tr("Das Installationsprogramm ist geöffnet – bitte beenden."));
            else if (CleanupGuard::isInUse(e.path, context.openFiles))
                status = CleanupItem::Status::blocked(tr("Wird gerade benutzt (Installation läuft?)."));
            else if (!release || newer || beta)
                status = CleanupItem::Status::likely();

            QString detail;
            QString reason;
            // Has to be tested first, since the other two branches dereference release.
            if (!release) {
                detail = tr("Version nicht erkennbar");
                reason = tr("Welche macOS-Version es installiert, ist nicht erkennbar – bitte prüfen.");
            } else if (newer) {
                const QString label = QStringLiteral("macOS ") + QLatin1String(release->name);
                detail = tr("%1 – neuer als das installierte macOS %2").arg(label).arg(major);
                reason = tr("Neuer als dein macOS – vielleicht willst du damit noch aktualisieren. Bitte prüfen.");
            } else {
                const QString label = QStringLiteral("macOS ") + QLatin1String(release->name);
                detail = tr("%1 – installiert ist macOS %2.%3").arg(label).arg(major).arg(minor);
                // Only a beta that is not newer gets this text; a newer beta was already handled
                // by the branch above.
                reason = beta ? tr("Beta-Version – bitte prüfen.")
                              : tr("Nicht neuer als das installierte macOS. Bei Bedarf lädt der App Store es "
                                   "jederzeit neu.");
            }
            // Taken from the final status, so blocked and likely installers are passed on with
            // false.
            const bool safe = status.kind == CleanupItem::Status::Kind::safe;
            CleanupItem item = finding(CleanupCategory::macosInstallers, e.path, name, detail, sizeOf({e.path}),
                                       status, safe);
            // A blocked status already carries its own message, so the text about the version is
            // left out.
            if (status.isSelectable())
                item.reason = reason;
            item.requiresClosed = {bundle->id};
            item.modified = modified(e.path);
            out << item;
        }
    }
    return out;
}

} // namespace CleanupScanner::Scanners
