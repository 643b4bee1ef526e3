/*
 * Decides which maintenance jobs are chosen and keeps that choice in the settings store. Fixed
 * tables give each job its texts, symbol, tools and need for rights. A profile's set is either an
 * override or the built-in default: jobs() returns it unfiltered, selection() drops what this
 * machine cannot run, and selectedJobs() puts the rest in a fixed order. The setters update the
 * members before they emit, so a listener that reads back sees the new set. Jobs and profiles are
 * stored by enumerator name.
 */
#include "MaintenanceCenter.h"

#include "Defaults.h"
#include "SystemStatus.h"
#include "ToolTable.h"

#include <QMetaEnum>

#include <algorithm>

// Vocabulary and selections: which jobs a profile holds, which this machine
// can run, and what the user ticked. Running is in MaintenanceRunner.cpp.

namespace {

const QString profileKey = QStringLiteral("maintenanceProfile");
const QString quickKey = QStringLiteral("maintenanceQuickSelection");
const QString thoroughKey = QStringLiteral("maintenanceThoroughSelection");
const QString customKey = QStringLiteral("maintenanceCustomSelection");

} // namespace

// The order here is the order of selectedJobs(), and jobFromRaw() searches this list. A new Job
// left out of it could be neither read back from the store nor returned as selected.
QList<MaintenanceCenter::Job> MaintenanceCenter::allJobs()
{
    return {Job::memory, Job::purgeable, Job::dns, Job::launchServices, Job::quickLook, Job::spotlight, Job::verifyDisk};
}

// The text is the enumerator's own name, so Job::dns gives "dns". It goes into the stored
// selections and the last-run keys, so renaming an enumerator orphans what users have saved.
QString MaintenanceCenter::rawValue(Job job)
{
    return QString::fromLatin1(QMetaEnum::fromType<Job>().valueToKey(int(job)));
}

// Inverse of rawValue(Job) by exact, case-sensitive comparison; an unknown or empty text gives
// nullopt.
std::optional<MaintenanceCenter::Job> MaintenanceCenter::jobFromRaw(const QString &raw)
{
    for (Job j : allJobs()) {
        if (rawValue(j) == raw)
            return j;
    }
    return std::nullopt;
}

QString MaintenanceCenter::rawValue(Profile profile)
{
    return QString::fromLatin1(QMetaEnum::fromType<Profile>().valueToKey(int(profile)));
}

std::optional<MaintenanceCenter::Profile> MaintenanceCenter::profileFromRaw(const QString &raw)
{
    for (Profile p : {Profile::quick, Profile::thorough, Profile::custom}) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

QString MaintenanceCenter::title(Job job)
{
    // There is no default label, so a compiler can warn when a new Job has no case. The empty
    // return below covers only a value outside the enum.
    switch (job) {
    case Job::memory: return tr("Arbeitsspeicher");
    case Job::purgeable: return tr("Löschbarer Speicher");
    case Job::dns: return tr("DNS-Cache");
    case Job::launchServices: return tr("„Öffnen mit“-Menü reparieren");
    case Job::quickLook: return tr("Vorschaubilder");
    case Job::spotlight: return tr("Spotlight neu aufbauen");
    case Job::verifyDisk: return tr("Laufwerk prüfen");
    }
    return {};
}

QString MaintenanceCenter::rewardTitle(Job job)
{
    switch (job) {
    case Job::memory: return tr("Arbeitsspeicher freigegeben");
    case Job::purgeable: return tr("Speicher freigegeben");
    case Job::dns: return tr("DNS-Cache geleert");
    case Job::launchServices: return tr("„Öffnen mit“ repariert");
    case Job::quickLook: return tr("Vorschaubilder erneuert");
    case Job::spotlight: return tr("Spotlight-Neuaufbau gestartet");
    case Job::verifyDisk: return tr("Laufwerk in Ordnung");
    }
    return {};
}

QString MaintenanceCenter::symbol(Job job)
{
    switch (job) {
    case Job::memory: return QStringLiteral("memorychip");
    case Job::purgeable: return QStringLiteral("internaldrive");
    case Job::dns: return QStringLiteral("network");
    case Job::launchServices: return QStringLiteral("filemenu.and.selection");
    case Job::quickLook: return QStringLiteral("eye");
    case Job::spotlight: return QStringLiteral("magnifyingglass");
    case Job::verifyDisk: return QStringLiteral("stethoscope");
    }
    return {};
}

// isSupported() needs every path listed for a job, so dns counts as supported only when both of
// its tools resolve.
QStringList MaintenanceCenter::tools(Job job)
{
    switch (job) {
    case Job::memory: return {QStringLiteral("/usr/sbin/purge")};
    case Job::purgeable: return {QStringLiteral("/usr/bin/tmutil")};
    case Job::dns: return {QStringLiteral("/usr/bin/dscacheutil"), QStringLiteral("/usr/bin/killall")};
    case Job::launchServices: return {lsregisterTool()};
    case Job::quickLook: return {QStringLiteral("/usr/bin/qlmanage")};
    case Job::spotlight: return {QStringLiteral("/usr/bin/mdutil")};
    case Job::verifyDisk: return {QStringLiteral("/usr/sbin/diskutil")};
    }
    return {};
}

QString MaintenanceCenter::lsregisterTool()
{
    return QStringLiteral("/System/Library/Frameworks/CoreServices.framework/Versions/A/Frameworks/"
                          "LaunchServices.framework/Versions/A/Support/lsregister");
}

// Feeds selectionNeedsPassword(). verifyDisk is not listed because its first run needs no rights,
// although verifyDiskTask() may retry through admin().
bool MaintenanceCenter::runsPrivileged(Job job)
{
    return job == Job::memory || job == Job::purgeable || job == Job::dns || job == Job::spotlight;
}

QString MaintenanceCenter::lastRunKey(Job job) { return QStringLiteral("maintenanceLastRun.") + rawValue(job); }

QString MaintenanceCenter::title(Profile profile)
{
    switch (profile) {
    case Profile::quick: return tr("Schnell");
    case Profile::thorough: return tr("Gründlich");
    case Profile::custom: return tr("Eigene");
    }
    return {};
}

QString MaintenanceCenter::explanation(Profile profile)
{
    switch (profile) {
    case Profile::quick: return tr("Nur Aufgaben, die Sekunden dauern und nichts verändern, was du bemerkst");
    case Profile::thorough: return tr("Alle Aufgaben außer „Spotlight neu aufbauen“");
    case Profile::custom: return tr("Deine eigene Auswahl – Symbole unten oder Häkchen an den Karten");
    }
    return {};
}

// Spotlight is in none of the default sets, so it runs only after the user has ticked it.
QSet<MaintenanceCenter::Job> MaintenanceCenter::defaultJobs(Profile profile)
{
    if (profile == Profile::quick)
        return {Job::memory, Job::dns, Job::quickLook};
    // Custom starts as thorough.
    return {Job::memory, Job::purgeable, Job::dns, Job::launchServices, Job::quickLook, Job::verifyDisk};
}

bool MaintenanceCenter::isSupported(Job job)
{
    const QStringList needed = tools(job);
    return std::all_of(needed.begin(), needed.end(), [](const QString &t) { return !ToolTable::resolve(t).isEmpty(); });
}

// An override that is an empty set still counts as an override: a profile with every job unticked
// stays empty and does not fall back to the defaults.
QSet<MaintenanceCenter::Job> MaintenanceCenter::jobs(Profile profile) const
{
    switch (profile) {
    case Profile::quick: return m_quickOverride.value_or(defaultJobs(Profile::quick));
    case Profile::thorough: return m_thoroughOverride.value_or(defaultJobs(Profile::thorough));
    case Profile::custom: return m_customSelection;
    }
    return {};
}

QSet<MaintenanceCenter::Job> MaintenanceCenter::selection() const
{
    QSet<Job> result;
    for (Job j : jobs(m_profile)) {
        if (isSupported(j))
            result.insert(j);
    }
    return result;
}

// A QSet has no dependable order, so the result is built by walking allJobs(). A choice of
// quickLook and memory comes out as memory, quickLook.
QList<MaintenanceCenter::Job> MaintenanceCenter::selectedJobs() const
{
    const QSet<Job> chosen = selection();
    QList<Job> result;
    for (Job j : allJobs()) {
        if (chosen.contains(j))
            result.append(j);
    }
    return result;
}

// Signals go out only on a real change, but the key is written each time, so choosing the current
// profile again still stores it.
void MaintenanceCenter::setProfile(Profile profile)
{
    if (m_profile != profile) {
        m_profile = profile;
        emit profileChanged();
        emit selectionChanged();
    }
    defaults().setValue(profileKey, rawValue(profile));
}

// Starts from what the active profile shows, not from the old custom set, and replaces that set.
// With the default quick profile active and all its tools present, ticking spotlight makes custom
// {memory, dns, quickLook, spotlight}. Jobs unsupported here are dropped on the way.
void MaintenanceCenter::setSelected(Job job, bool on)
{
    QSet<Job> next = selection();
    if (on)
        next.insert(job);
    else
        next.remove(job);
    // Must precede setProfile(), whose signals make listeners read the custom set.
    m_customSelection = next;
    storeSet(customKey, next);
    setProfile(Profile::custom);
    // Needed when custom was already active, since setProfile() then emits nothing. After a switch
    // of profile the signal goes out twice.
    emit selectionChanged();
}

// Edits one profile without making it active. It starts from jobs(), not selection(), so a job
// this machine cannot run stays in the stored set.
void MaintenanceCenter::setJob(Job job, Profile profile, bool on)
{
    QSet<Job> next = jobs(profile);
    if (on)
        next.insert(job);
    else
        next.remove(job);
    switch (profile) {
    case Profile::quick:
        m_quickOverride = next;
        storeSet(quickKey, next);
        break;
    case Profile::thorough:
        m_thoroughOverride = next;
        storeSet(thoroughKey, next);
        break;
    case Profile::custom:
        m_customSelection = next;
        storeSet(customKey, next);
        break;
    }
    emit selectionChanged();
}

// Tests whether overrides exist, not what they hold: unticking dns in quick and ticking it again
// leaves an override equal to the default, and this still returns false.
bool MaintenanceCenter::presetsAreDefault() const
{
    return !m_quickOverride && !m_thoroughOverride && m_customSelection == defaultJobs(Profile::custom)
        && m_profile == Profile::thorough;
}

void MaintenanceCenter::resetPresets()
{
    m_quickOverride.reset();
    m_thoroughOverride.reset();
    m_customSelection = defaultJobs(Profile::custom);
    Defaults &d = defaults();
    // The three set keys are removed rather than overwritten with defaults, while setProfile()
    // below writes the profile key again.
    d.remove(quickKey);
    d.remove(thoroughKey);
    d.remove(customKey);
    setProfile(Profile::thorough);
    emit selectionChanged();
}

bool MaintenanceCenter::selectionNeedsPassword() const
{
    // An empty optional is unequal to any status, so an unanswered question falls through to the
    // check of the jobs.
    if (m_helperStatus == Privileged::HelperStatus::enabled)
        return false;
    for (Job j : selectedJobs()) {
        if (!runsPrivileged(j))
            continue;
        // Without snapshots the purgeable job runs nothing privileged.
        if (j == Job::purgeable && status().snapshots().isEmpty())
            continue;
        return true;
    }
    return false;
}

// Only a value stored as a date and time counts; a missing key or another type gives nullopt, with
// no attempt to convert it.
std::optional<QDateTime> MaintenanceCenter::lastRun(Job job) const
{
    const QVariant v = defaults().value(lastRunKey(job));
    if (v.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return v.toDateTime();
}

void MaintenanceCenter::storeSet(const QString &key, const QSet<Job> &jobs)
{
    QStringList raw;
    for (Job j : jobs)
        raw.append(rawValue(j));
    // Set iteration order can vary, so sorting makes equal selections store equal lists.
    raw.sort();
    defaults().setValue(key, raw);
}

// Keeps "nothing usable stored" (nullopt) apart from "stored but empty" (an empty set). One item
// that is not text rejects the whole list, while an unknown name is merely skipped: "dns" beside
// "foo" gives {dns}, and "foo" alone gives an empty set.
std::optional<QSet<MaintenanceCenter::Job>> MaintenanceCenter::storedJobs(const QString &key) const
{
    const QVariant v = defaults().value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = v.toList();
    QSet<Job> result;
    for (const QVariant &item : list) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt; // not an array of texts
        if (const std::optional<Job> j = jobFromRaw(item.toString()))
            result.insert(*j);
    }
    return result;
}

#include "moc_MaintenanceCenter.cpp"
