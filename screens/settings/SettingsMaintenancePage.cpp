// The Maintenance page: asking before jobs and before snapshots go, the
// jobs of each profile, and the return to the profiles as shipped.
#include "SettingsPageModel.h"
#include "SettingsRows.h"

#include "Defaults.h"
#include "MaintenanceCenter.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QHash>

namespace SettingsMaintenancePage {
struct MaintenanceTr
{
    // Texts are looked up in the translation context SettingsPageModel; under another name, tr()
    // would miss the translations filed there and show the source text.
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

// The button row and maintenanceTrigger share this key, so the two cannot drift apart.
const QString kResetPresets = QStringLiteral("resetMaintenancePresets");
// A job switch of one maintenance profile: this prefix, the profile's and
// the job's raw values, "profile/job".
const QString kJobPrefix = QStringLiteral("job:");
} // namespace SettingsMaintenancePage

// Builds the page from the stored settings and the maintenance center without changing either.
// rebuild() compares the result with the sections it already has, so the same state must give the
// same order of sections and rows.
QVariantList SettingsPageModel::maintenancePage() const
{
    using namespace SettingsMaintenancePage;
    using SettingsRows::flag;
    using SettingsRows::numberRow;
    using SettingsRows::option;
    using SettingsRows::row;
    using SettingsRows::section;
    using SettingsRows::toggle;
    const Defaults &d = m_defaults;
    using Center = MaintenanceCenter;
    QVariantList out;
    out << section(MaintenanceTr::tr("Rückfrage"),
                   {toggle(d, QString(PrefKey::asksBeforeMaintenance), MaintenanceTr::tr("Vor Wartungsaufgaben nachfragen"), true),
                    toggle(d, QString(PrefKey::asksBeforeSnapshots),
                           MaintenanceTr::tr("Vor dem Entfernen von Time-Machine-Schnappschüssen nachfragen"), true)},
                   MaintenanceTr::tr("Der erste Schalter gilt für „Alle ausführen“, den Neuaufbau des Spotlight-Index und die "
                          "Laufwerksprüfung: Ausgeschaltet geht es sofort los. Das Entfernen lokaler Schnappschüsse "
                          "hat einen eigenen Schalter, weil es sich nicht zurückholen lässt – die Backups auf dem "
                          "Time-Machine-Laufwerk bleiben davon unberührt."));

    // The symbols this page draws beside the jobs.
    static const QHash<Center::Job, QString> symbols{
        {Center::Job::memory, QStringLiteral("memorychip")},
        {Center::Job::purgeable, QStringLiteral("internaldrive")},
        {Center::Job::dns, QStringLiteral("network")},
        {Center::Job::launchServices, QStringLiteral("filemenu.and.selection")},
        {Center::Job::quickLook, QStringLiteral("eye")},
        {Center::Job::spotlight, QStringLiteral("magnifyingglass")},
        {Center::Job::verifyDisk, QStringLiteral("stethoscope")}};
    // Filtered once before the profile loop, so that each profile lists the same jobs in the order
    // allJobs() gives.
    QList<Center::Job> supported;
    for (Center::Job job : Center::allJobs())
        if (Center::isSupported(job))
            supported << job;
    for (Center::Profile profile : {Center::Profile::quick, Center::Profile::thorough, Center::Profile::custom}) {
        const QSet<Center::Job> jobs = m_maintenance->jobs(profile);
        QVariantList rows;
        for (Center::Job job : std::as_const(supported)) {
            // Each profile has its own selection, so a job gets one row per profile and the key
            // has to name both. The switch is on when this profile's set contains the job;
            // maintenanceSwitch takes the key apart again.
            QVariantMap r = row(QStringLiteral("switch"),
                                kJobPrefix + Center::rawValue(profile) + QLatin1Char('/') + Center::rawValue(job),
                                Center::title(job), jobs.contains(job));
            // A job missing from the table gets an empty symbol, but its row still appears.
            r[QStringLiteral("symbol")] = symbols.value(job);
            rows << r;
        }
        QVariantMap profileSection = section(Center::title(profile), rows, Center::explanation(profile));
        // A change of profile queues a rebuild, which moves the badge to the new one.
        if (profile == m_maintenance->profile())
            profileSection[QStringLiteral("badge")] = MaintenanceTr::tr("gewählt");
        out << profileSection;
    }

    QVariantMap reset = row(QStringLiteral("button"), kResetPresets, MaintenanceTr::tr("Voreinstellungen zurücksetzen"), QVariant());
    reset[QStringLiteral("enabled")] = !m_maintenance->presetsAreDefault();
    out << section(QString(), {reset},
                   MaintenanceTr::tr("Schnell, Gründlich und Eigene gelten danach wieder so, wie Quorvel sie mitbringt, und "
                          "„Gründlich“ ist gewählt."));
    return out;
}

// Answers true for every key with the job prefix, even one that names no known profile or job: on
// false, setSwitch would go on and could store the key as a plain setting.
bool SettingsPageModel::maintenanceSwitch(const QString &key, bool on)
{
    using namespace SettingsMaintenancePage;
    if (!key.startsWith(kJobPrefix))
        return false;
    // "job:a/b" leaves "a/b" after the prefix and splits into two parts; "job:a" gives one part
    // and "job:a/b/c" three, and both leave profile and job empty, so nothing is set.
    const QStringList parts = key.mid(kJobPrefix.size()).split(QLatin1Char('/'));
    const auto profile = parts.size() == 2 ? MaintenanceCenter::profileFromRaw(parts[0]) : std::nullopt;
    const auto job = parts.size() == 2 ? MaintenanceCenter::jobFromRaw(parts[1]) : std::nullopt;
    // The chosen profile stays as it is.
    if (profile && job)
        m_maintenance->setJob(*job, *profile, on);
    return true;
}

bool SettingsPageModel::maintenanceTrigger(const QString &key)
{
    using namespace SettingsMaintenancePage;
    // On false, trigger() offers the key to the next handler.
    if (key != kResetPresets)
        return false;
    m_maintenance->resetPresets();
    return true;
}
