// The developer category: what Xcode and its simulators leave in
// ~/Library/Developer. Simulators and runtimes are found with xcrun simctl and
// removed through it (their findings carry a simulator action, not files).
#include "CleanupScanner.h"
#include "CleanupTimeouts.h"
#include "Format.h"
#include "ScanSupport.h"
#include "Shell.h"
#include "SimulatorList.h"
#include "ToolTable.h"
#include "VersionNumber.h"

#include <algorithm>
#include <thread>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

const QString kXcrun = QStringLiteral("/usr/bin/xcrun");
const QString kXcode = QStringLiteral("com.apple.dt.Xcode");

// A function, unlike the constants above: a static text would be translated before any translator
// is installed.
QString blockedText() { return tr("Xcode läuft – zum Bereinigen bitte beenden."); }

// Fills the fields all developer findings share; while Xcode runs everything
// is blocked (a simulator keeps its own reason).
CleanupItem make(const QString &url, const QString &title, const QString &detail, qint64 size, bool safe,
                 const QString &reason, const std::optional<QDateTime> &date, bool xcodeRunning,
                 const CleanupItem::Action &action = CleanupItem::Action::files())
{
    const auto status = xcodeRunning ? CleanupItem::Status::blocked(blockedText())
                                     : (safe ? CleanupItem::Status::safe() : CleanupItem::Status::likely());
    // Only a safe finding is preselected, and none is while Xcode runs.
    CleanupItem item = finding(CleanupCategory::developer, url, title, detail, size, status, safe && !xcodeRunning);
    const bool keepsReason = action.kind == CleanupItem::Action::Kind::simulator;
    item.reason = xcodeRunning && !keepsReason ? blockedText() : reason;
    item.modified = date;
    item.action = action;
    // Set even when Xcode is closed now, since it may be started between the scan and the cleanup.
    item.requiresClosed = {kXcode};
    return item;
}

// Drops the part after the last dash, which Xcode appends to tell projects apart: "My-App-abcd"
// gives "My-App". A name without a dash, such as "ModuleCache", would end up empty and is returned
// whole.
QString projectName(const QString &entry)
{
    // split returns at least one piece, even for an empty name, so removeLast always has something
    // to remove.
    QStringList pieces = entry.split(QLatin1Char('-'));
    pieces.removeLast();
    const QString joined = pieces.join(QLatin1Char('-'));
    return joined.isEmpty() ? entry : joined;
}

// Adds one finding for the folder as a whole, or none when it does not exist.
void addFolder(QList<CleanupItem> &out, const QString &path, const QString &title, const QString &detail, bool safe,
               const QString &reason, bool xcodeRunning)
{
    if (exists(path))
        out << make(path, title, detail, sizeOf({path}), safe, reason, modified(path), xcodeRunning);
}

} // namespace

// simctl's list of unavailable simulators; status -1 without xcrun.
static Shell::Result unavailableList()
{
    // The made-up status -1 goes the same way as a failed call: unavailableSimulators gives an
    // empty list for both.
    if (ToolTable::resolve(kXcrun).isEmpty())
        return {-1, {}, {}, false};
    return Shell::run(
        kXcrun, {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("devices"), QStringLiteral("unavailable"),
                 QStringLiteral("-j")},
        CleanupTimeouts::scaled(CleanupTimeouts::xcrunList));
}

// Turns simctl's answer into findings. It measures folders, so it runs on the calling thread after
// the join, not beside the query.
static QList<CleanupItem> unavailableSimulators(const Shell::Result &r, bool xcodeRunning)
{
    if (r.status != 0)
        return {};
    QList<CleanupItem> out;
    // Output that can't be parsed counts as no simulators.
    for (const SimulatorList::Device &d : SimulatorList::unavailableDevices(r.output.toUtf8()).value_or(QList<SimulatorList::Device>{})) {
        const QString folder = fromToolPath(d.folder);
        // The folder gives the finding its place and size, while the action carries the udid by
        // which simctl removes the simulator.
        out << make(folder, tr("Simulator %1").arg(d.name), tr("nicht mehr nutzbar (%1)").arg(d.runtimeLabel),
                    sizeOf({folder}), true,
                    tr("Die Laufzeit dieses Simulators ist nicht mehr installiert – Xcode kann ihn nicht mehr starten."),
                    std::nullopt, xcodeRunning, CleanupItem::Action::simulator(d.udid));
    }
    return out;
}

static QList<CleanupItem> unusedRuntimes(bool xcodeRunning)
{
    // The limit holds for each of the two calls, which run one after the other, so together they
    // may take twice as long.
    const double timeout = CleanupTimeouts::scaled(CleanupTimeouts::xcrunList);
    const Shell::Result runtimes = Shell::run(
        kXcrun, {QStringLiteral("simctl"), QStringLiteral("runtime"), QStringLiteral("list"), QStringLiteral("-j")}, timeout);
    const Shell::Result devices = Shell::run(
        kXcrun, {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("devices"), QStringLiteral("-j")}, timeout);
    // Both answers are needed, because a runtime is unused when no device refers to it. Going on
    // without the device list would make every runtime look unused.
    if (runtimes.status != 0 || devices.status != 0)
        return {};
    const auto list = SimulatorList::unusedRuntimes(runtimes.output.toUtf8(), devices.output.toUtf8());
    QList<CleanupItem> out;
    // All runtimes share this folder as their path, so it does not tell the findings apart; the
    // identifier in the action does.
    const QString folder = CleanupGuard::home() + QStringLiteral("/Library/Developer/CoreSimulator");
    for (const SimulatorList::Runtime &r : list.value_or(QList<SimulatorList::Runtime>{})) {
        QString detail = tr("kein Simulator dafür eingerichtet");
        if (r.lastUsed)
            detail += tr(" · zuletzt benutzt %1").arg(Format::relativeDate(r.lastUsed));
        // The size comes from simctl and nothing is measured here, which lets this function run in
        // the background thread. Passing false for safe keeps a runtime from being preselected.
        out << make(folder, tr("Simulator-Laufzeit %1 %2").arg(r.platform, r.version), detail, r.size, false,
                    tr("Für diese Laufzeit gibt es keinen Simulator mehr. Xcode lädt sie bei Bedarf neu "
                       "(Einstellungen › Komponenten) – bitte prüfen."),
                    r.lastUsed, xcodeRunning, CleanupItem::Action::simulatorRuntime(r.identifier));
    }
    return out;
}

QList<CleanupItem> developer(const Context &context)
{
    const bool xcodeRunning = context.running.contains(kXcode);
    const QString xcode = CleanupGuard::home() + QStringLiteral("/Library/Developer/Xcode");
    const QString simulators = CleanupGuard::home() + QStringLiteral("/Library/Developer/CoreSimulator");
    // Leaves before simctl is started, so a Mac without these folders doesn't wait for it.
    if (!exists(xcode) && !exists(simulators))
        return {};

    // simctl is asked first and its answers awaited last: the folders are
    // measured meanwhile.
    Shell::Result unavailable;
    QList<CleanupItem> runtimes;
    // The thread writes to unavailable and runtimes, so neither may be read before the join below.
    // Nor may a return be added in between: destroying a std::thread that is still joinable ends
    // the program.
    std::thread simctl([&unavailable, &runtimes, xcodeRunning] {
        // The two queries write to different variables and so need no lock.
        togetherWaiting({[&unavailable] { unavailable = unavailableList(); },
                         [&runtimes, xcodeRunning] { runtimes = unusedRuntimes(xcodeRunning); }});
    });

    // Every folder below is measured at once, each in one walk.
    QStringList measured{xcode + QStringLiteral("/UserData/Previews"), simulators + QStringLiteral("/Caches"),
                         xcode + QStringLiteral("/iOS Device Logs")};
    // The entries are listed rather than their parent folders, because each entry becomes a
    // finding with its own size. Paths here should match those given to sizeOf below, or a folder
    // is measured on its own later.
    for (const char *folder : {"/DerivedData", "/Archives", "/iOS DeviceSupport", "/watchOS DeviceSupport",
                               "/tvOS DeviceSupport", "/macOS DeviceSupport", "/visionOS DeviceSupport"}) {
        for (const Entry &e : list(xcode + QLatin1String(folder)))
            measured << e.path;
    }
    prefetch(measured);

    QList<CleanupItem> out;
    for (const Entry &e : list(xcode + QStringLiteral("/DerivedData")))
        out << make(e.path, projectName(e.name), tr("Build-Daten (DerivedData)"), sizeOf({e.path}), true,
                    tr("Xcode legt Build-Daten beim nächsten Bauen neu an."), e.modified(), xcodeRunning);

    addFolder(out, xcode + QStringLiteral("/UserData/Previews"), tr("SwiftUI-Vorschauen"),
              tr("Zwischenspeicher der Vorschauen"), true, tr("Wird beim nächsten Öffnen einer Vorschau neu angelegt."),
              xcodeRunning);

    for (const char *support : {"iOS DeviceSupport", "watchOS DeviceSupport", "tvOS DeviceSupport",
                                "macOS DeviceSupport", "visionOS DeviceSupport"}) {
        QList<Entry> entries = list(xcode + QLatin1Char('/') + QLatin1String(support));
        // A single version is the newest one, so there is nothing older to offer.
        if (entries.size() < 2)
            continue;
        // Compares by the text before the first space: "17.4 (21E1)" counts as 17.4. A name that
        // gives no version counts as 0 and sorts to the front.
        const auto versionOf = [](const Entry &e) {
            return VersionNumber::parse(e.name.section(QLatin1Char(' '), 0, 0))
                .value_or(*VersionNumber::parse(QStringLiteral("0")));
        };
        // Compared as versions, not as text, which would put 9.3 after 10.1. Equal versions keep
        // the order of the listing.
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry &a, const Entry &b) { return versionOf(a) < versionOf(b); });
        const QString platform = QString::fromLatin1(support).remove(QStringLiteral(" DeviceSupport"));
        // Stops one short of the end, so the highest version stays: of 16.4, 17.0 and 17.5 only
        // the first two are offered.
        for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
            const Entry &e = entries.at(i);
            out << make(e.path, platform + QLatin1Char(' ') + e.name, tr("Geräte-Unterstützung (ältere Version)"),
                        sizeOf({e.path}), true,
                        tr("Wird automatisch neu geladen, wenn ein Gerät mit dieser Version angeschlossen wird."),
                        e.modified(), xcodeRunning);
        }
    }

    // Unlike build data, an archive is not made anew by Xcode, so these are never preselected.
    for (const Entry &e : list(xcode + QStringLiteral("/Archives")))
        out << make(e.path, tr("Archive %1").arg(e.name), tr("Xcode-Archive – für Uploads und Absturzanalysen"),
                    sizeOf({e.path}), false,
                    tr("Archive brauchst du evtl. noch für App-Store-Uploads oder Absturzberichte – bitte prüfen."),
                    e.modified(), xcodeRunning);

    addFolder(out, simulators + QStringLiteral("/Caches"), tr("Simulator-Caches"), tr("Zwischenspeicher der Simulatoren"),
              true, tr("Wird bei Bedarf neu angelegt."), xcodeRunning);
    addFolder(out, xcode + QStringLiteral("/iOS Device Logs"), tr("Geräteprotokolle"),
              tr("Absturz- und Geräteprotokolle angeschlossener iPhones/iPads"), false,
              tr("Protokolle, die Xcode von Geräten übernommen hat – evtl. noch für die Fehlersuche gebraucht. "
                 "Bitte prüfen."),
              xcodeRunning);

    // From here on both results are complete and may be read. Joining this late lets the folder
    // work above fill the wait for simctl.
    simctl.join();
    out += unavailableSimulators(unavailable, xcodeRunning);
    out += runtimes;
    return out;
}

} // namespace CleanupScanner::Scanners
