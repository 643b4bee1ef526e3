#include "SettingsPageModel.h"

#include "AppInfo.h"
#include "AppLanguage.h"
#include "ByteCount.h"
#include "CleanupPrefs.h"
#include "CleanupRunner.h"
#include "Clock.h"
#include "Defaults.h"
#include "DevProfilesSettings.h"
#include "InAppUpdateTrigger.h"
#include "LoginItem.h"
#include "MaintenanceCenter.h"
#include "MotionClock.h"
#include "PermissionSettings.h"
#include "Paths.h"
#include "Preferences.h"
#include "SavingsCenter.h"
#include "Sections.h"
#include "UpdateSettings.h"
#include "SettingsAboutPage.h"
#include "SettingsNavigator.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QUrl>

namespace {
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

const QString kStartSection = QStringLiteral("startSection");
const QString kShowsDashboard = QStringLiteral("showsDashboard");
const QString kCleanupLog = QStringLiteral("cleanupLog");
const QString kRestoreCategories = QStringLiteral("restoreCategories");
const QString kResetPresets = QStringLiteral("resetMaintenancePresets");
const QString kLogFolder = QStringLiteral("uninstallLogs");
const QString kToRemoval = QStringLiteral("toSelfRemoval");
const QString kAccessibility = QStringLiteral("accessibility");
const QString kLanguage = QStringLiteral("appLanguage");
const QString kLogin = QStringLiteral("launchesAtLogin");
const QString kResetSavings = QStringLiteral("resetSavings");
// A job switch of one maintenance profile: this prefix, the profile's and
// the job's raw values, "profile/job".
const QString kJobPrefix = QStringLiteral("job:");

MaintenanceCenter *maintenanceForNewModels = nullptr;
using SettingsRows::option;
using SettingsRows::row;
using SettingsRows::section;
// A switch of one cleanup category: this prefix and its raw value.
const QString kCategoryPrefix = QStringLiteral("category:");

// A choice over whole numbers: the stored number is marked only when it is
// one of the choices; a number stored outside them stays as it is.
QVariantMap numberRow(const Defaults &d, const QString &key, const QString &title, int fallback,
                      const QList<std::pair<int, QString>> &choices)
{
    const QVariant stored = d.value(key);
    bool isNumber = false;
    int current = fallback;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        current = stored.toInt(&isNumber);
        break;
    default:
        isNumber = !stored.isValid();
    }
    QVariantList options;
    for (const auto &[value, label] : choices)
        options << option(value, label);
    QVariantMap r = row(QStringLiteral("choice"), key, title, isNumber ? QVariant(current) : QVariant());
    r[QStringLiteral("options")] = options;
    r[QStringLiteral("numeric")] = true;
    return r;
}

// The cases of a stored choice with their titles.
template <typename E>
QVariantMap choiceRow(const QString &key, const QString &title, E current)
{
    QVariantList options;
    for (E value : Prefs::allCases<E>())
        options << option(Prefs::rawValue(value), Prefs::title(value));
    QVariantMap r = row(QStringLiteral("choice"), key, title, Prefs::rawValue(current));
    r[QStringLiteral("options")] = options;
    return r;
}

} // namespace

SettingsPageModel::SettingsPageModel(QObject *parent)
    : SettingsPageModel(Defaults::shared(), parent)
{
}

SettingsPageModel::SettingsPageModel(Defaults &defaults, QObject *parent)
    : SettingsPageModel(defaults, SettingsNavigator::shared(), MotionClock::clock(), parent)
{
}

SettingsPageModel::SettingsPageModel(Defaults &defaults, SettingsNavigator &navigator, const Clock &clock,
                                     QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_navigator(navigator)
    , m_clock(clock)
{
    m_handOverTimer = new ClockTimer(m_clock, this);
    m_handOverTimer->setSingleShot(true);
    m_handOverTimer->setInterval(handOverDelayMs);
    connect(m_handOverTimer, &ClockTimer::timeout, this, &SettingsPageModel::finishHandOver);
    connect(&m_navigator, &SettingsNavigator::activateChanged, this, &SettingsPageModel::startHandOver);
    m_hasAccessibility = InAppUpdateTrigger::Accessibility::platform().isTrusted();
    m_language = InterfaceLanguage::chosen(m_defaults);
    m_launchesAtLogin = LoginItem::status() == LoginItem::Status::enabled;
    connect(&SavingsCenter::shared(), &SavingsCenter::storeChanged, this, &SettingsPageModel::rebuild,
            Qt::QueuedConnection);
    m_maintenance = maintenanceForNewModels ? maintenanceForNewModels : &MaintenanceCenter::shared();
    connect(m_maintenance, &MaintenanceCenter::profileChanged, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    connect(m_maintenance, &MaintenanceCenter::selectionChanged, this, &SettingsPageModel::rebuild,
            Qt::QueuedConnection);
    connect(&m_defaults, &Defaults::changed, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    connect(&AboutUpdater::shared(), &AboutUpdater::changed, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    m_noticeShown = Prefs::noticePosition(m_defaults);
    connect(&m_defaults, &Defaults::changed, this, &SettingsPageModel::designKeyChanged);
    // A permission granted elsewhere shows when the user comes back.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                // The trust changes only in the system settings, so it is
                // read again when the user comes back.
                m_hasAccessibility = InAppUpdateTrigger::Accessibility::platform().isTrusted();
                rebuild();
            }
        });
    rebuild();
}

SettingsPageModel::~SettingsPageModel()
{
    // A page that goes finishes its hand-over at once.
    finishHandOver();
}

void SettingsPageModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown) {
        // A page shown again (its window was closed and kept) or made ahead
        // appears anew, as after a change of tab: the grants and the
        // developer fields are read again, and what changed meanwhile shows.
        if (m_wasShown || m_prepared) {
            if (m_tab == SettingsTab::permissions)
                dropPermissions();
            if (m_tab == SettingsTab::developer)
                openDeveloperPage();
            rebuild();
        }
        m_wasShown = true;
        startHandOver();
    } else {
        finishHandOver();
    }
}

void SettingsPageModel::setPrepared(bool prepared)
{
    if (prepared == m_prepared)
        return;
    m_prepared = prepared;
    emit preparedChanged();
}

void SettingsPageModel::startHandOver()
{
    finishHandOver();
    if (!m_shown || m_tab != SettingsTab::cleanup)
        return;
    m_handOver = m_navigator.activate();
    if (m_handOver)
        m_handOverTimer->start();
}

void SettingsPageModel::finishHandOver()
{
    m_handOverTimer->stop();
    const auto category = std::exchange(m_handOver, std::nullopt);
    if (!category)
        return;
    CleanupPrefs::setEnabled(CleanupPrefs::enabledSet() + QSet<CleanupCategory>{*category});
    // A newer hand-over that replaced this one stays for its own run.
    if (m_navigator.activate() == category)
        m_navigator.setActivate(std::nullopt);
}

bool SettingsPageModel::flag(const Defaults &defaults, const QString &key, bool fallback)
{
    const QVariant v = defaults.value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

void SettingsPageModel::setTabName(const QString &tab)
{
    const SettingsTab shown = SettingsTabs::shown(tab);
    if (shown == m_tab)
        return;
    m_tab = shown;
    // Coming back makes the permissions page anew: it reads the grants again.
    if (m_tab != SettingsTab::permissions)
        dropPermissions();
    emit tabChanged();
    if (m_tab == SettingsTab::developer)
        openDeveloperPage();
    rebuild();
    // Another tab is another page: the old one's hand-over ends, the new
    // one's starts.
    startHandOver();
}

void SettingsPageModel::setSwitch(const QString &key, bool on)
{
    if (aboutSwitch(key, on) || developerSwitch(key, on))
        return;
    if (key == kLogin) {
        // Only a change of the real registration is tried; afterwards the
        // switch shows what the system holds, also after a failure.
        if (on != (LoginItem::status() == LoginItem::Status::enabled))
            m_loginError = LoginItem::setEnabled(on);
        m_launchesAtLogin = LoginItem::status() == LoginItem::Status::enabled;
        rebuild();
        return;
    }
    if (key.startsWith(kJobPrefix)) {
        const QStringList parts = key.mid(kJobPrefix.size()).split(QLatin1Char('/'));
        const auto profile = parts.size() == 2 ? MaintenanceCenter::profileFromRaw(parts[0]) : std::nullopt;
        const auto job = parts.size() == 2 ? MaintenanceCenter::jobFromRaw(parts[1]) : std::nullopt;
        // The chosen profile stays as it is.
        if (profile && job)
            m_maintenance->setJob(*job, *profile, on);
        return;
    }
    if (key.startsWith(kCategoryPrefix)) {
        const auto category = CleanupCategories::fromRawValue(key.mid(kCategoryPrefix.size()));
        if (!category)
            return;
        // Applied to the set stored now: a category switched on elsewhere
        // while the page was open stays on.
        QSet<CleanupCategory> enabled = CleanupPrefs::enabledSet();
        if (on)
            enabled.insert(*category);
        else
            enabled.remove(*category);
        CleanupPrefs::setEnabled(enabled);
        return;
    }
    m_defaults.setValue(key, on);
    // Without the dashboard the start page falls back to the first section.
    if (key == kShowsDashboard && !on) {
        const QVariant start = m_defaults.value(kStartSection);
        if (!start.isValid() || start.toString() == QLatin1String("dashboard"))
            m_defaults.setValue(kStartSection, Sections::rawValue(SidebarItem::cleanup));
    }
}

void SettingsPageModel::choose(const QString &key, const QString &value)
{
    if (chooseDesign(key, value))
        return;
    if (key == kLanguage) {
        const auto language = Prefs::fromRawValue<AppLanguage>(value);
        if (!language || Prefs::rawValue(*language) == Prefs::rawValue(InterfaceLanguage::chosen(m_defaults)))
            return;
        InterfaceLanguage::choose(*language, m_defaults);
        m_language = *language;
        rebuild();
        m_dialog.confirm({Tr::tr("Quorvel neu starten?"), Tr::tr("Damit die neue Sprache gilt, muss Quorvel neu starten."),
                          {Tr::tr("Jetzt neu starten"), Tr::tr("Später")}},
                         [] { InterfaceLanguage::relaunch(); });
        return;
    }
    m_defaults.setValue(key, value);
}

void SettingsPageModel::chooseNumber(const QString &key, int value) { m_defaults.setValue(key, value); }

void SettingsPageModel::trigger(const QString &key)
{
    if (m_permissions && m_permissions->trigger(key))
        return;
    if (aboutTrigger(key))
        return;
    if (triggerDesign(key))
        return;
    if (developerTrigger(key))
        return;
    if (key == kRestoreCategories) {
        // The default is what a missing list means; no list of three is stored.
        m_defaults.remove(QString(CleanupPrefs::enabledKey));
    } else if (key == kAccessibility) {
        // Asks the system; the row changes only when the user comes back.
        InAppUpdateTrigger::Accessibility::platform().requestTrust();
    } else if (key == kResetSavings) {
        m_dialog.confirm({Tr::tr("Statistik zurücksetzen?"),
                          Tr::tr("Die Summe und der Verlauf beginnen wieder bei null. Es werden keine Dateien "
                                 "verändert."),
                          {Tr::tr("Zurücksetzen"), Tr::tr("Abbrechen")}, 1, 0},
                         [] { SavingsCenter::shared().reset(); });
    } else if (key == kResetPresets) {
        m_maintenance->resetPresets();
    } else if (key == kLogFolder) {
        if (QFileInfo(Paths::appLogs()).isDir())
            Workspace::current().showFolder(Paths::appLogs());
    } else if (key == kToRemoval) {
        // Replaces a pending hand-over or target; the window switches tab itself.
        m_navigator.show(SettingsTab::about, QStringLiteral("quorvel-entfernen"), m_defaults);
    } else if (key == kCleanupLog) {
        const QString log = CleanupRunner::logFile();
        if (QFileInfo(log).isFile())
            Workspace::current().openUrl(QUrl::fromLocalFile(log));
    }
}

void SettingsPageModel::setMaintenanceCenterForNewModels(MaintenanceCenter *center)
{
    maintenanceForNewModels = center;
}

QVariantList SettingsPageModel::maintenancePage() const
{
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    using Center = MaintenanceCenter;
    QVariantList out;
    out << section(Tr::tr("Rückfrage"),
                   {toggle(QString(PrefKey::asksBeforeMaintenance), Tr::tr("Vor Wartungsaufgaben nachfragen"), true),
                    toggle(QString(PrefKey::asksBeforeSnapshots),
                           Tr::tr("Vor dem Entfernen von Time-Machine-Schnappschüssen nachfragen"), true)},
                   Tr::tr("Der erste Schalter gilt für „Alle ausführen“, den Neuaufbau des Spotlight-Index und die "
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
    QList<Center::Job> supported;
    for (Center::Job job : Center::allJobs())
        if (Center::isSupported(job))
            supported << job;
    for (Center::Profile profile : {Center::Profile::quick, Center::Profile::thorough, Center::Profile::custom}) {
        const QSet<Center::Job> jobs = m_maintenance->jobs(profile);
        QVariantList rows;
        for (Center::Job job : std::as_const(supported)) {
            QVariantMap r = row(QStringLiteral("switch"),
                                kJobPrefix + Center::rawValue(profile) + QLatin1Char('/') + Center::rawValue(job),
                                Center::title(job), jobs.contains(job));
            r[QStringLiteral("symbol")] = symbols.value(job);
            rows << r;
        }
        QVariantMap profileSection = section(Center::title(profile), rows, Center::explanation(profile));
        if (profile == m_maintenance->profile())
            profileSection[QStringLiteral("badge")] = Tr::tr("gewählt");
        out << profileSection;
    }

    QVariantMap reset = row(QStringLiteral("button"), kResetPresets, Tr::tr("Voreinstellungen zurücksetzen"), QVariant());
    reset[QStringLiteral("enabled")] = !m_maintenance->presetsAreDefault();
    out << section(QString(), {reset},
                   Tr::tr("Schnell, Gründlich und Eigene gelten danach wieder so, wie Quorvel sie mitbringt, und "
                          "„Gründlich“ ist gewählt."));
    return out;
}

QVariantList SettingsPageModel::generalPage() const
{
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    QVariantList out;
    const bool dashboard = flag(d, kShowsDashboard, true);
    QVariantList options;
    if (dashboard)
        options << option(QStringLiteral("dashboard"), Tr::tr("Dashboard"));
    for (SidebarItem item : Sections::all())
        options << option(Sections::rawValue(item), Sections::title(item));
    const QVariant stored = d.value(kStartSection);
    QString start = stored.typeId() == QMetaType::QString ? stored.toString() : QStringLiteral("dashboard");
    if (!Sections::fromRaw(start))
        start = dashboard ? QStringLiteral("dashboard") : Sections::rawValue(SidebarItem::cleanup);
    QVariantMap picker = row(QStringLiteral("choice"), kStartSection, Tr::tr("Beim Öffnen zeigen"), start);
    picker[QStringLiteral("options")] = options;
    QVariantMap startSection = section(Tr::tr("Start"),
                                       {picker, toggle(kShowsDashboard, Tr::tr("Dashboard anzeigen"), true),
                                        toggle(QStringLiteral("settingsDocksLeft"),
                                               Tr::tr("Einstellungen links neben dem Hauptfenster öffnen"), true)});
    startSection[QStringLiteral("accordion")] = QVariantMap{
        {QStringLiteral("title"), Tr::tr("Was zeigt das Dashboard?")},
        {QStringLiteral("text"), Tr::tr("Das Dashboard zeigt die vier Bereiche mit aktuellen Zahlen auf einen Blick. "
                                        "Ausgeblendet verschwindet auch die Schaltfläche „Dashboard“ oben in der "
                                        "Seitenleiste. Gilt ab dem nächsten Öffnen des Fensters.")}};
    out << startSection;

    // "Deutsch" and "English" are shown as they stand in every language.
    QVariantMap language = row(QStringLiteral("choice"), kLanguage, Tr::tr("Sprache"), Prefs::rawValue(m_language));
    language[QStringLiteral("options")] =
        QVariantList{option(Prefs::rawValue(AppLanguage::system), Tr::tr("Wie das System")),
                     option(Prefs::rawValue(AppLanguage::de), QStringLiteral("Deutsch")),
                     option(Prefs::rawValue(AppLanguage::en), QStringLiteral("English"))};
    out << section(Tr::tr("Sprache"), {language},
                   Tr::tr("„Wie das System“ folgt der Sprache von macOS. Die gewählte Sprache gilt nach einem "
                          "Neustart von Quorvel."));

    QVariantList running{toggle(QStringLiteral("showsMenuBarIcon"), Tr::tr("Symbol in der Menüleiste zeigen"), true),
                         toggle(QStringLiteral("runsInBackground"), Tr::tr("Im Hintergrund weiterlaufen"), true),
                         row(QStringLiteral("switch"), kLogin, Tr::tr("Beim Anmelden starten"), m_launchesAtLogin)};
    if (m_loginError) {
        QVariantMap error = row(QStringLiteral("note"), QString(), *m_loginError, QVariant());
        error[QStringLiteral("tone")] = QStringLiteral("danger");
        running << error;
    }
    QVariantMap background = section(QString(), running);
    background[QStringLiteral("accordion")] = QVariantMap{
        {QStringLiteral("title"), Tr::tr("Wie arbeitet Quorvel im Hintergrund?")},
        {QStringLiteral("text"),
         Tr::tr("Über das Symbol in der Menüleiste erreichst du Quorvel auch, wenn das Fenster geschlossen ist. Die "
                "Update-Suche im Hintergrund braucht beides.")
             + QStringLiteral("\n\n")
             + Tr::tr("„Im Hintergrund weiterlaufen“: ⌘Q schließt das Fenster und legt Quorvel in die Menüleiste, "
                      "damit die Update-Suche weiterläuft – ein zweites ⌘Q beendet es vollständig. Beim Anmelden "
                      "startet Quorvel dann gleich unsichtbar im Hintergrund. Ausgeschaltet beendet ⌘Q sofort.")}};
    out << background;

    const SavingsCenter &savings = SavingsCenter::shared();
    const QLocale locale = AppInfo::languageLocale();
    QVariantMap total = row(QStringLiteral("action"), kResetSavings,
                            Tr::tr("Insgesamt freigegeben: %1").arg(ByteCount::fileStyle(qMax<qint64>(0, savings.total()), locale)),
                            Tr::tr("Zurücksetzen"),
                            Tr::tr("Seit %1").arg(locale.toString(savings.since().toLocalTime().date(),
                                                                  Tr::tr("d. MMMM yyyy", "langes Datum"))));
    total[QStringLiteral("enabled")] = savings.total() != 0;
    out << section(Tr::tr("Statistik"), {total},
                   Tr::tr("Zählt, was Bereinigen, löschbarer Speicher und Deinstallieren wirklich freigegeben haben – "
                          "zu sehen auf dem Dashboard."));
    return out;
}

QVariantList SettingsPageModel::updatesPage() const
{
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    QVariantList out;
    out << section(Tr::tr("Rückfrage"),
                   {toggle(QString(PrefKey::asksBeforeUpdate), Tr::tr("Vor dem Aktualisieren nachfragen"), true)},
                   Tr::tr("Ausgeschaltet lädt und installiert Quorvel ein Update gleich nach dem Klick. Signatur, "
                          "Entwickler und Prozessor prüft es in jedem Fall."));
    out << section(Tr::tr("Prüfung"),
                   {numberRow(d, QStringLiteral("updateIntervalHours"), Tr::tr("Automatisch prüfen"), 24,
                              {{6, Tr::tr("Alle 6 Stunden")},
                               {12, Tr::tr("Alle 12 Stunden")},
                               {24, Tr::tr("Täglich")},
                               {168, Tr::tr("Wöchentlich")},
                               {0, Tr::tr("Nur von Hand")}}),
                    toggle(QStringLiteral("notifiesUpdates"), Tr::tr("Mitteilung, wenn neue Updates verfügbar sind"),
                           true)},
                   Tr::tr("Geprüft wird im Hintergrund, solange Quorvel läuft (Symbol in der Menüleiste). Jedes "
                          "Update wird nur einmal gemeldet."));

    QVariantMap trust = row(m_hasAccessibility ? QStringLiteral("status") : QStringLiteral("action"), kAccessibility,
                            Tr::tr("Bedienungshilfen"),
                            m_hasAccessibility ? Tr::tr("Erteilt") : Tr::tr("Freigeben"),
                            Tr::tr("Damit „In der App aktualisieren“ den Menüpunkt „Nach Updates suchen“ direkt "
                                   "öffnet."));
    if (m_hasAccessibility)
        trust[QStringLiteral("tone")] = QStringLiteral("success");
    out << section(Tr::tr("In der App aktualisieren"), {trust});

    out << section(Tr::tr("Liste"),
                   {toggle(QStringLiteral("showsUninstallInUpdates"),
                           Tr::tr("Papierkorb-Symbol zum Deinstallieren zeigen"), false)},
                   Tr::tr("Zeigt in jeder Zeile ein kleines Papierkorb-Symbol, das die App im Bereich "
                          "„Deinstallieren“ öffnet. Ausgeschaltet bleibt die Liste ruhiger."));

    // The host that update discovery actually asks.
    const QString host = QUrl(UpdateSettings::caskIndexURL()).host();
    out << section(Tr::tr("Datenschutz"), {},
                   Tr::tr("Für die Prüfung fragt Quorvel den Mac App Store, die Update-Server der Hersteller (wie die "
                          "jeweilige App selbst) und die öffentliche Homebrew-Datenbank (%1). Übertragen werden nur "
                          "Bundle-IDs bzw. die Anfrage nach dem Update-Verzeichnis – keine persönlichen Daten. Beta- "
                          "und Testversionen werden nie angeboten.")
                       .arg(host));
    return out;
}

QVariantList SettingsPageModel::uninstallPage() const
{
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    const RemovalMode mode = Prefs::removalMode(d);
    QVariantList out;
    out << section(Tr::tr("Rückfrage"),
                   {toggle(QString(PrefKey::asksBeforeUninstall), Tr::tr("Vor dem Deinstallieren nachfragen"), true)},
                   mode == RemovalMode::permanent
                       ? Tr::tr("Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt sich nichts "
                                "zurückholen.")
                       : Tr::tr("Ausgeschaltet beginnt das Deinstallieren sofort. „Rückgängig machen“ holt die App "
                                "und ihre Daten danach zurück."));

    QVariantMap removal = row(QStringLiteral("choice"), QString(PrefKey::removalMode), Tr::tr("Gefundene Dateien"),
                              Prefs::rawValue(mode));
    removal[QStringLiteral("options")] =
        QVariantList{option(Prefs::rawValue(RemovalMode::trash), Tr::tr("In den Papierkorb legen (empfohlen)")),
                     option(Prefs::rawValue(RemovalMode::permanent), Tr::tr("Sofort endgültig löschen"))};
    QVariantList removalRows{removal};
    if (mode == RemovalMode::permanent) {
        QVariantMap warning = row(QStringLiteral("hint"), QString(),
                                  Tr::tr("Endgültig gelöschte Dateien lassen sich nicht wiederherstellen – auch nicht "
                                         "aus dem Papierkorb."),
                                  QVariant());
        warning[QStringLiteral("tone")] = QStringLiteral("danger");
        removalRows << warning;
    }
    out << section(Tr::tr("Entfernen"), removalRows);

    out << section(Tr::tr("Auswahl"),
                   {toggle(QStringLiteral("preselectsLikely"),
                           Tr::tr("„Vermutlich“ zugehörige Dateien vorab auswählen"), false),
                    toggle(QStringLiteral("showsAppleApps"), Tr::tr("Apps von Apple anzeigen (z. B. Pages, iMovie, Xcode)"),
                           false)},
                   Tr::tr("Programme, die zu macOS gehören (Safari, Mail, Fotos …), erscheinen nie – sie liegen auf "
                          "dem schreibgeschützten System-Volume."));

    QVariantMap logs = row(QStringLiteral("action"), kLogFolder, Tr::tr("Protokolle"), Tr::tr("Ordner öffnen"));
    logs[QStringLiteral("enabled")] = QFileInfo(Paths::appLogs()).isDir();
    out << section(QString(), {logs},
                   Tr::tr("Je App ein Protokoll mit Datum und Pfaden in ~/Library/Logs/Quorvel. Es bleibt, bis du den "
                          "Vorgang mit „Abschließen“ beendest – dann wird es mit gelöscht."));

    QVariantMap card = section(QString(), {});
    card[QStringLiteral("card")] = QVariantMap{
        {QStringLiteral("symbol"), QStringLiteral("trash.circle.fill")},
        {QStringLiteral("title"), Tr::tr("Quorvel nicht mehr nötig?")},
        {QStringLiteral("text"), Tr::tr("Quorvel lässt sich selbst genauso sauber entfernen wie jede andere App – "
                                        "rückstandslos, mit allen Einstellungen, Sicherungen, dem Hilfsdienst und "
                                        "den Berechtigungen.")},
        {QStringLiteral("button"), Tr::tr("Zu „Quorvel entfernen“ unter „Über“")},
        {QStringLiteral("key"), kToRemoval}};
    out << card;
    return out;
}

QVariantList SettingsPageModel::cleanupPage() const
{
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    QVariantList out;

    // The developer areas are listed on the Mavrix page.
    static const QSet<CleanupCategory> elsewhere{CleanupCategory::developer, CleanupCategory::browserCaches,
                                                 CleanupCategory::aiTools, CleanupCategory::aiModels};
    const QSet<CleanupCategory> enabled = CleanupPrefs::enabledSet();
    QVariantList areas;
    for (CleanupCategory c : CleanupCategories::all()) {
        if (elsewhere.contains(c))
            continue;
        const QString raw = CleanupCategories::rawValue(c);
        QVariantMap r = row(QStringLiteral("switch"), kCategoryPrefix + raw, CleanupCategories::title(c),
                            enabled.contains(c));
        r[QStringLiteral("symbol")] = CleanupCategories::symbol(c);
        r[QStringLiteral("anchor")] = QStringLiteral("bereich-") + raw;
        areas << r;
    }
    QVariantMap areaSection =
        section(Tr::tr("Bereiche"), areas,
                Tr::tr("Nur eingeschaltete Bereiche werden untersucht. Vorausgewählt wird immer nur, was „sicher“ "
                       "ist. Vorgabe: Caches, Temporäre Dateien und Papierkorb."));
    areaSection[QStringLiteral("headerAnchor")] = QStringLiteral("bereiche");
    areaSection[QStringLiteral("footerAction")] =
        QVariantMap{{QStringLiteral("key"), kRestoreCategories},
                    {QStringLiteral("title"), Tr::tr("Vorgabe wiederherstellen")},
                    {QStringLiteral("enabled"), enabled != CleanupPrefs::defaultCategories()}};
    out << areaSection;

    const bool permanent = flag(d, QString(CleanupPrefs::deletesPermanentlyKey), false);
    out << section(Tr::tr("Ziel"),
                   {toggle(QString(CleanupPrefs::deletesPermanentlyKey),
                           Tr::tr("Endgültig löschen statt in den Papierkorb"), false)},
                   Tr::tr("Zwischenspeicher, temporäre Dateien und Protokolle löscht Quorvel immer sofort – im "
                          "Papierkorb würden sie weiter Platz belegen. Bereiche mit deinen eigenen Dateien "
                          "(Installer, Downloads, Sicherungen, große Dateien, Reste, Browserdaten) kommen dagegen in "
                          "den Papierkorb und lassen sich von dort zurückholen. Eingeschaltet werden auch sie "
                          "endgültig gelöscht: Der Platz ist sofort frei, zurückholen lässt sich nichts mehr. Das "
                          "Deinstallieren bleibt davon unberührt – „Rückgängig machen“ funktioniert dort weiter."));

    QVariantMap asks = toggle(QString(PrefKey::asksBeforeCleanup), Tr::tr("Vor dem Bereinigen nachfragen"), true);
    asks[QStringLiteral("enabled")] = !permanent;
    out << section(Tr::tr("Rückfrage"), {asks},
                   permanent ? Tr::tr("Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt "
                                      "sich nichts zurückholen.")
                             : Tr::tr("Ausgeschaltet startet die Auswahl sofort. Eigene Dateien kommen dabei in "
                                      "den Papierkorb und lassen sich zurückholen."));

    out << section(Tr::tr("Anzeige"),
                   {toggle(QString(CleanupPrefs::showsBlockedKey), Tr::tr("Gesperrte Einträge anzeigen"), false)},
                   Tr::tr("„Gesperrt“ sind Einträge, die gerade nicht entfernt werden können – z. B. weil die App "
                          "läuft oder eine Datei geöffnet ist. Ausgeschaltet werden sie nicht aufgelistet."));

    out << section(
        Tr::tr("Alter und Größe"),
        {numberRow(d, QString(CleanupPrefs::temporaryDaysKey), Tr::tr("Temporäre Dateien älter als"), 3,
                   {{1, Tr::tr("1 Tag")}, {3, Tr::tr("3 Tage")}, {7, Tr::tr("7 Tage")}, {14, Tr::tr("14 Tage")}}),
         numberRow(d, QString(CleanupPrefs::logDaysKey), Tr::tr("Protokolle älter als"), 7,
                   {{7, Tr::tr("7 Tage")}, {14, Tr::tr("14 Tage")}, {30, Tr::tr("30 Tage")}, {90, Tr::tr("90 Tage")}}),
         numberRow(d, QString(CleanupPrefs::largeFileMBKey), Tr::tr("Große Dateien ab"), 500,
                   {{250, Tr::tr("250 MB")},
                    {500, Tr::tr("500 MB")},
                    {1000, Tr::tr("1 GB")},
                    {2000, Tr::tr("2 GB")},
                    {5000, Tr::tr("5 GB")}}),
         numberRow(d, QString(CleanupPrefs::largeFileMonthsKey), Tr::tr("… und nicht geöffnet seit"), 12,
                   {{3, Tr::tr("3 Monaten")}, {6, Tr::tr("6 Monaten")}, {12, Tr::tr("1 Jahr")}, {24, Tr::tr("2 Jahren")}})});

    QVariantMap log = row(QStringLiteral("action"), kCleanupLog, Tr::tr("Protokoll"), Tr::tr("Öffnen"));
    log[QStringLiteral("enabled")] = QFileInfo(CleanupRunner::logFile()).isFile();
    out << section(QString(), {log},
                   Tr::tr("Jede Bereinigung wird mit Datum und Pfad in ~/Library/Logs/Quorvel/Bereinigen.log "
                          "festgehalten."));
    return out;
}

void SettingsPageModel::rebuild()
{
    // A page whose window is closed is made again when it shows.
    if (m_wasShown && !m_shown)
        return;
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    QVariantList out;
    switch (m_tab) {
    case SettingsTab::general:
        out = generalPage();
        break;
    case SettingsTab::design:
        out = designPage();
        break;
    case SettingsTab::cleanup:
        out = cleanupPage();
        break;
    case SettingsTab::maintenance:
        out = maintenancePage();
        break;
    case SettingsTab::updates:
        out = updatesPage();
        break;
    case SettingsTab::uninstall:
        out = uninstallPage();
        break;
    case SettingsTab::developer:
        out = developerPage();
        break;
    case SettingsTab::permissions:
        out = permissionsPage();
        break;
    case SettingsTab::about:
        out = aboutPage();
        break;
    }
    if (out == m_sections)
        return;
    m_sections = out;
    emit sectionsChanged();
}

QVariantMap SettingsRows::section(const QString &header, const QVariantList &rows, const QString &footer,
                                  const QString &anchor)
{
    return {{QStringLiteral("header"), header},    {QStringLiteral("rows"), rows},
            {QStringLiteral("footer"), footer},    {QStringLiteral("headerAnchor"), QString()},
            {QStringLiteral("anchor"), anchor},    {QStringLiteral("footerAction"), QVariant()},
            {QStringLiteral("badge"), QString()},  {QStringLiteral("card"), QVariant()},
            {QStringLiteral("accordion"), QVariant()}};
}

QVariantMap SettingsRows::row(const QString &kind, const QString &key, const QString &title, const QVariant &value,
                              const QString &detail, bool enabled)
{
    return {{QStringLiteral("kind"), kind},   {QStringLiteral("key"), key},
            {QStringLiteral("title"), title}, {QStringLiteral("detail"), detail},
            {QStringLiteral("value"), value}, {QStringLiteral("enabled"), enabled},
            {QStringLiteral("options"), QVariantList()}, {QStringLiteral("tone"), QString()},
            {QStringLiteral("numeric"), false},          {QStringLiteral("symbol"), QString()},
            {QStringLiteral("anchor"), QString()}};
}

QVariantMap SettingsRows::option(const QVariant &value, const QString &title)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
}

QVariantMap SettingsRows::accordion(const QString &title, const QString &text)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
}

#include "moc_SettingsPageModel.cpp"
