#include "SettingsPageModel.h"

#include "AppInfo.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "FullDiskAccess.h"
#include "Preferences.h"
#include "Sections.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

const QString kStartSection = QStringLiteral("startSection");
const QString kShowsDashboard = QStringLiteral("showsDashboard");
const QString kFullDiskAccess = QStringLiteral("fullDiskAccess");

QVariantMap section(const QString &header, const QVariantList &rows, const QString &footer = {})
{
    return {{QStringLiteral("header"), header}, {QStringLiteral("rows"), rows}, {QStringLiteral("footer"), footer}};
}

QVariantMap row(const QString &kind, const QString &key, const QString &title, const QVariant &value,
                const QString &detail = {})
{
    return {{QStringLiteral("kind"), kind},   {QStringLiteral("key"), key},
            {QStringLiteral("title"), title}, {QStringLiteral("detail"), detail},
            {QStringLiteral("value"), value}, {QStringLiteral("enabled"), true},
            {QStringLiteral("options"), QVariantList()}, {QStringLiteral("tone"), QString()}};
}

QVariantMap option(const QString &value, const QString &title)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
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
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&m_defaults, &Defaults::changed, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    // A permission granted elsewhere shows when the user comes back.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                rebuild();
        });
    rebuild();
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
    emit tabChanged();
    rebuild();
}

void SettingsPageModel::setSwitch(const QString &key, bool on)
{
    m_defaults.setValue(key, on);
    // Without the dashboard the start page falls back to the first section.
    if (key == kShowsDashboard && !on) {
        const QVariant start = m_defaults.value(kStartSection);
        if (!start.isValid() || start.toString() == QLatin1String("dashboard"))
            m_defaults.setValue(kStartSection, Sections::rawValue(SidebarItem::cleanup));
    }
}

void SettingsPageModel::choose(const QString &key, const QString &value) { m_defaults.setValue(key, value); }

void SettingsPageModel::trigger(const QString &key)
{
    if (key == kFullDiskAccess)
        FullDiskAccess::openSettings();
}

void SettingsPageModel::rebuild()
{
    const Defaults &d = m_defaults;
    auto toggle = [&d](const QString &key, const QString &title, bool fallback) {
        return row(QStringLiteral("switch"), key, title, SettingsPageModel::flag(d, key, fallback));
    };
    QVariantList out;
    switch (m_tab) {
    case SettingsTab::general: {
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
        out << section(Tr::tr("Start"),
                       {picker, toggle(kShowsDashboard, Tr::tr("Dashboard anzeigen"), true),
                        toggle(QStringLiteral("settingsDocksLeft"),
                               Tr::tr("Einstellungen links neben dem Hauptfenster öffnen"), true)});
        out << section(QString(),
                       {toggle(QStringLiteral("showsMenuBarIcon"), Tr::tr("Symbol in der Menüleiste zeigen"), true),
                        toggle(QStringLiteral("runsInBackground"), Tr::tr("Im Hintergrund weiterlaufen"), true)});
        break;
    }
    case SettingsTab::design: {
        out << section(Tr::tr("Darstellung"),
                       {choiceRow(QString(PrefKey::appearance), Tr::tr("Darstellung"), Prefs::appearance(d))},
                       Tr::tr("„Automatisch“ folgt der Einstellung von macOS."));
        const WindowMode mode = Prefs::windowMode(d);
        QVariantMap sizes = choiceRow(QString(PrefKey::windowMode), Tr::tr("Fenstergröße"), mode);
        sizes[QStringLiteral("detail")] = Prefs::detail(mode);
        out << section(Tr::tr("Fenstergröße"), {sizes},
                       Tr::tr("Auf kleineren Bildschirmen wird das Fenster höchstens so groß wie der sichtbare Bereich."));
        out << section(Tr::tr("Hilfetexte"),
                       {toggle(QStringLiteral("showsTooltips"), Tr::tr("Hilfetexte beim Überfahren zeigen"), true)});
        out << section(Tr::tr("Meldungen"), {choiceRow(QString(PrefKey::noticePosition), Tr::tr("Wo Meldungen erscheinen"),
                                                       Prefs::noticePosition(d))});
        out << section(Tr::tr("Erfolgs-Animation"),
                       {toggle(QStringLiteral("rewardAnimation"), Tr::tr("Erfolg mit grünem Leuchten zeigen"), true)});
        break;
    }
    case SettingsTab::cleanup: {
        const bool permanent = flag(d, QString(CleanupPrefs::deletesPermanentlyKey), false);
        QVariantMap asks = toggle(QString(PrefKey::asksBeforeCleanup), Tr::tr("Vor dem Bereinigen nachfragen"), true);
        asks[QStringLiteral("enabled")] = !permanent;
        out << section(Tr::tr("Ziel"), {toggle(QString(CleanupPrefs::deletesPermanentlyKey),
                                                Tr::tr("Endgültig löschen statt in den Papierkorb"), false)});
        out << section(Tr::tr("Rückfrage"), {asks},
                       permanent ? Tr::tr("Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt "
                                          "sich nichts zurückholen.")
                                 : Tr::tr("Ausgeschaltet startet die Auswahl sofort. Eigene Dateien kommen dabei in "
                                          "den Papierkorb und lassen sich zurückholen."));
        out << section(Tr::tr("Anzeige"), {toggle(QString(CleanupPrefs::showsBlockedKey),
                                                   Tr::tr("Gesperrte Einträge anzeigen"), false)});
        break;
    }
    case SettingsTab::maintenance:
        out << section(Tr::tr("Rückfrage"),
                       {toggle(QString(PrefKey::asksBeforeMaintenance), Tr::tr("Vor Wartungsaufgaben nachfragen"), true),
                        toggle(QString(PrefKey::asksBeforeSnapshots),
                               Tr::tr("Vor dem Entfernen von Time-Machine-Schnappschüssen nachfragen"), true)});
        break;
    case SettingsTab::updates:
        out << section(Tr::tr("Rückfrage"),
                       {toggle(QString(PrefKey::asksBeforeUpdate), Tr::tr("Vor dem Aktualisieren nachfragen"), true)},
                       Tr::tr("Ausgeschaltet lädt und installiert Quorvel ein Update gleich nach dem Klick. Signatur, "
                              "Entwickler und Prozessor prüft es in jedem Fall."));
        break;
    case SettingsTab::uninstall: {
        out << section(Tr::tr("Rückfrage"), {toggle(QString(PrefKey::asksBeforeUninstall),
                                                     Tr::tr("Vor dem Deinstallieren nachfragen"), true)});
        QVariantMap removal = row(QStringLiteral("choice"), QString(PrefKey::removalMode), Tr::tr("Gefundene Dateien"),
                                  Prefs::rawValue(Prefs::removalMode(d)));
        removal[QStringLiteral("options")] =
            QVariantList{option(Prefs::rawValue(RemovalMode::trash), Tr::tr("In den Papierkorb legen (empfohlen)")),
                         option(Prefs::rawValue(RemovalMode::permanent), Tr::tr("Sofort endgültig löschen"))};
        out << section(Tr::tr("Entfernen"), {removal});
        out << section(Tr::tr("Auswahl"), {toggle(QStringLiteral("showsAppleApps"),
                                                   Tr::tr("Apps von Apple anzeigen (z. B. Pages, iMovie, Xcode)"), false)});
        break;
    }
    case SettingsTab::developer:
        out << section(Tr::tr("Trockenlauf und Protokoll"),
                       {toggle(QStringLiteral("devDryRun"), Tr::tr("Trockenlauf – nur zeigen, nichts tun"), false),
                        toggle(QStringLiteral("devLogging"), Tr::tr("Mitschreiben, was Mavrix tut"), true)});
        break;
    case SettingsTab::permissions: {
        const bool granted = FullDiskAccess::isGranted();
        QVariantMap access = row(granted ? QStringLiteral("status") : QStringLiteral("action"), kFullDiskAccess,
                                 Tr::tr("Festplattenvollzugriff"),
                                 granted ? Tr::tr("Erteilt") : Tr::tr("Systemeinstellungen öffnen"),
                                 Tr::tr("Nötig, um Container, Einstellungen, Caches und den Papierkorb aller Apps zu "
                                        "finden."));
        if (granted)
            access[QStringLiteral("tone")] = QStringLiteral("success");
        out << section(Tr::tr("Festplattenvollzugriff"), {access});
        break;
    }
    case SettingsTab::about:
        out << section(QString(), {row(QStringLiteral("about"), QString(), Tr::tr("Quorvel"),
                                       Tr::tr("Version %1").arg(AppInfo::fullVersion()))});
        out << section(Tr::tr("Anbieter"), {row(QStringLiteral("status"), QString(), Tr::tr("Entwickler"),
                                                QStringLiteral("PELKAM"))});
        break;
    }
    if (out == m_sections)
        return;
    m_sections = out;
    emit sectionsChanged();
}

#include "moc_SettingsPageModel.cpp"
