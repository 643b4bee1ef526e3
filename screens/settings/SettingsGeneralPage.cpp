// The General page: where the main window starts, the interface language,
// the menu-bar icon, background running and the login item, and the savings
// statistics with its reset.
#include "SettingsPageModel.h"
#include "SettingsRows.h"

#include "AppInfo.h"
#include "AppLanguage.h"
#include "ByteCount.h"
#include "Defaults.h"
#include "LoginItem.h"
#include "Preferences.h"
#include "SavingsCenter.h"
#include "Sections.h"
#include "ShortcutText.h"

#include <QCoreApplication>
#include <QLocale>

namespace SettingsGeneralPage {
// Gives code outside the model class a static tr() that looks texts up under the context
// SettingsPageModel. The context name is part of the lookup: under another name the existing
// translations would not be found and the German source text would show.
struct GeneralTr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

// Each key names its row and comes back through generalSwitch, generalChoose or generalTrigger
// when the row is used, so both sides must compare the same text. The first three are also read
// from or written to the defaults here; the login state comes from LoginItem instead.
const QString kStartSection = QStringLiteral("startSection");
const QString kShowsDashboard = QStringLiteral("showsDashboard");
const QString kLanguage = QStringLiteral("appLanguage");
const QString kLogin = QStringLiteral("launchesAtLogin");
const QString kResetSavings = QStringLiteral("resetSavings");
} // namespace SettingsGeneralPage

// Builds the rows from the defaults, the savings and the members m_language, m_launchesAtLogin and
// m_loginError. It writes nothing, so a handler that changes one of these members calls rebuild()
// afterwards to make the change visible.
QVariantList SettingsPageModel::generalPage() const
{
    using namespace SettingsGeneralPage;
    using SettingsRows::flag;
    using SettingsRows::numberRow;
    using SettingsRows::option;
    using SettingsRows::row;
    using SettingsRows::section;
    using SettingsRows::toggle;
    const Defaults &d = m_defaults;
    QVariantList out;
    const bool dashboard = flag(d, kShowsDashboard, true);
    QVariantList options;
    // The dashboard can be picked as the start only while it is shown; the fallback below follows
    // the same condition, so the two must change together.
    if (dashboard)
        options << option(QStringLiteral("dashboard"), GeneralTr::tr("Dashboard"));
    for (SidebarItem item : Sections::all())
        options << option(Sections::rawValue(item), Sections::title(item));
    const QVariant stored = d.value(kStartSection);
    // A missing value or one of another type, say a stored number, is read as "dashboard". Text
    // that names no section then becomes the dashboard while that is shown, otherwise the cleanup
    // section. This corrects only what the picker shows; the stored value stays as it is.
    QString start = stored.typeId() == QMetaType::QString ? stored.toString() : QStringLiteral("dashboard");
    if (!Sections::fromRaw(start))
        start = dashboard ? QStringLiteral("dashboard") : Sections::rawValue(SidebarItem::cleanup);
    QVariantMap picker = row(QStringLiteral("choice"), kStartSection, GeneralTr::tr("Beim Öffnen zeigen"), start);
    picker[QStringLiteral("options")] = options;
    QVariantMap startSection = section(GeneralTr::tr("Start"),
                                       {picker, toggle(d, kShowsDashboard, GeneralTr::tr("Dashboard anzeigen"), true),
                                        toggle(d, QStringLiteral("settingsDocksLeft"),
                                               GeneralTr::tr("Einstellungen links neben dem Hauptfenster öffnen"), true)});
    startSection[QStringLiteral("accordion")] = QVariantMap{
        {QStringLiteral("title"), GeneralTr::tr("Was zeigt das Dashboard?")},
        {QStringLiteral("text"), GeneralTr::tr("Das Dashboard zeigt die vier Bereiche mit aktuellen Zahlen auf einen Blick. "
                                        "Ausgeblendet verschwindet auch die Schaltfläche „Dashboard“ oben in der "
                                        "Seitenleiste. Gilt ab dem nächsten Öffnen des Fensters.")}};
    out << startSection;

    // "Deutsch" and "English" are shown as they stand in every language.
    QVariantMap language = row(QStringLiteral("choice"), kLanguage, GeneralTr::tr("Sprache"), Prefs::rawValue(m_language));
    // The option values are the raw values that generalChoose turns back into a language.
    language[QStringLiteral("options")] =
        QVariantList{option(Prefs::rawValue(AppLanguage::system), GeneralTr::tr("Wie das System")),
                     option(Prefs::rawValue(AppLanguage::de), QStringLiteral("Deutsch")),
                     option(Prefs::rawValue(AppLanguage::en), QStringLiteral("English"))};
    out << section(GeneralTr::tr("Sprache"), {language},
                   GeneralTr::tr("„Wie das System“ folgt der Sprache von macOS. Die gewählte Sprache gilt nach einem "
                          "Neustart von Quorvel."));

    // The first two switches read their state from the defaults, with on as the default. The login
    // switch shows m_launchesAtLogin, because the system holds that registration and can differ
    // from what was asked for.
    QVariantList running{toggle(d, QStringLiteral("showsMenuBarIcon"), GeneralTr::tr("Symbol in der Menüleiste zeigen"), true),
                         toggle(d, QStringLiteral("runsInBackground"), GeneralTr::tr("Im Hintergrund weiterlaufen"), true),
                         row(QStringLiteral("switch"), kLogin, GeneralTr::tr("Beim Anmelden starten"), m_launchesAtLogin)};
    // The text of a failed login change stands directly below its switch. The row has an empty
    // key, as there is nothing to trigger.
    if (m_loginError) {
        QVariantMap error = row(QStringLiteral("note"), QString(), *m_loginError, QVariant());
        error[QStringLiteral("tone")] = QStringLiteral("danger");
        running << error;
    }
    QVariantMap background = section(QString(), running);
    // The replacement applies to the second text only, since the call binds tighter than the plus
    // signs, and it changes all three places there. A translation has to keep "⌘Q" literally, or
    // the system's own spelling is not put in.
    background[QStringLiteral("accordion")] = QVariantMap{
        {QStringLiteral("title"), GeneralTr::tr("Wie arbeitet Quorvel im Hintergrund?")},
        {QStringLiteral("text"),
         GeneralTr::tr("Über das Symbol in der Menüleiste erreichst du Quorvel auch, wenn das Fenster geschlossen ist. Die "
                "Update-Suche im Hintergrund braucht beides.")
             + QStringLiteral("\n\n")
             + GeneralTr::tr("„Im Hintergrund weiterlaufen“: ⌘Q schließt das Fenster und legt Quorvel in die Menüleiste, "
                      "damit die Update-Suche weiterläuft – ein zweites ⌘Q beendet es vollständig. Beim Anmelden "
                      "startet Quorvel dann gleich unsichtbar im Hintergrund. Ausgeschaltet beendet ⌘Q sofort.")
                   // The quit key as this system writes it, as the menus and tooltips do.
                   .replace(QStringLiteral("⌘Q"), ShortcutText::quit())}};
    out << background;

    const SavingsCenter &savings = SavingsCenter::shared();
    const QLocale locale = AppInfo::languageLocale();
    // A negative total is displayed as zero. The start date is converted to local time first:
    // 23:30 UTC on one day is already the next day in a zone one hour ahead.
    QVariantMap total = row(QStringLiteral("action"), kResetSavings,
                            GeneralTr::tr("Insgesamt freigegeben: %1").arg(ByteCount::fileStyle(qMax<qint64>(0, savings.total()), locale)),
                            GeneralTr::tr("Zurücksetzen"),
                            GeneralTr::tr("Seit %1").arg(locale.toString(savings.since().toLocalTime().date(),
                                                                  GeneralTr::tr("d. MMMM yyyy", "langes Datum"))));
    // Tests the unclamped total, so a negative sum that reads as zero can still be reset.
    total[QStringLiteral("enabled")] = savings.total() != 0;
    out << section(GeneralTr::tr("Statistik"), {total},
                   GeneralTr::tr("Zählt, was Bereinigen, löschbarer Speicher und Deinstallieren wirklich freigegeben haben – "
                          "zu sehen auf dem Dashboard."));
    return out;
}

// Handles the two switches that need more than a stored flag. False means the key is not one of
// them and nothing was changed, as for "runsInBackground".
bool SettingsPageModel::generalSwitch(const QString &key, bool on)
{
    using namespace SettingsGeneralPage;
    if (key == kLogin) {
        // Only a change of the real registration is tried; afterwards the
        // switch shows what the system holds, also after a failure.
        if (on != (LoginItem::status() == LoginItem::Status::enabled))
            m_loginError = LoginItem::setEnabled(on);
        m_launchesAtLogin = LoginItem::status() == LoginItem::Status::enabled;
        // Needed after a failure too: the switch returns to the real state and the error note
        // appears.
        rebuild();
        return true;
    }
    if (key != kShowsDashboard)
        return false;
    m_defaults.setValue(key, on);
    // Without the dashboard the start page falls back to the first section.
    if (!on) {
        // An unset start counts as the dashboard, as in generalPage. A section chosen earlier is
        // kept. Showing the dashboard again does not bring it back as the start: "dashboard"
        // became the cleanup section and stays so.
        const QVariant start = m_defaults.value(kStartSection);
        if (!start.isValid() || start.toString() == QLatin1String("dashboard"))
            m_defaults.setValue(kStartSection, Sections::rawValue(SidebarItem::cleanup));
    }
    return true;
}

bool SettingsPageModel::generalChoose(const QString &key, const QString &value)
{
    using namespace SettingsGeneralPage;
    if (key != kLanguage)
        return false;
    const auto language = Prefs::fromRawValue<AppLanguage>(value);
    // Compares with the stored choice, not with m_language. Unknown text and the language already
    // chosen end here without the restart question; true only says that the key belongs to this
    // method.
    if (!language || Prefs::rawValue(*language) == Prefs::rawValue(InterfaceLanguage::chosen(m_defaults)))
        return true;
    // Stored before the question is asked, so "Später" puts off the restart but keeps the choice.
    InterfaceLanguage::choose(*language, m_defaults);
    m_language = *language;
    rebuild();
    m_dialog.confirm({GeneralTr::tr("Quorvel neu starten?"), GeneralTr::tr("Damit die neue Sprache gilt, muss Quorvel neu starten."),
                      {GeneralTr::tr("Jetzt neu starten"), GeneralTr::tr("Später")}},
                     [] { InterfaceLanguage::relaunch(); });
    return true;
}

bool SettingsPageModel::generalTrigger(const QString &key)
{
    using namespace SettingsGeneralPage;
    if (key != kResetSavings)
        return false;
    // The method returns once the question is put, not when the reset is done. The callback
    // captures nothing and fetches the savings centre when it runs, so it does not depend on this
    // model.
    m_dialog.confirm({GeneralTr::tr("Statistik zurücksetzen?"),
                      GeneralTr::tr("Die Summe und der Verlauf beginnen wieder bei null. Es werden keine Dateien "
                             "verändert."),
                      {GeneralTr::tr("Zurücksetzen"), GeneralTr::tr("Abbrechen")}, 1, 0},
                     [] { SavingsCenter::shared().reset(); });
    return true;
}
