// The Updates page: asking before an update, how often apps are checked,
// the accessibility trust behind "In der App aktualisieren", the list's
// trash symbol, and which sources the check asks.
#include "SettingsPageModel.h"
#include "SettingsRows.h"

#include "Defaults.h"
#include "InAppUpdateTrigger.h"
#include "Preferences.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QUrl>

namespace SettingsUpdatesPage {
// Same translation context as the model's own strings, for functions and texts that sit outside
// the class body.
struct UpdatesTr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

// Used by updatesPage for the row and by updatesTrigger to recognise the click on it, so the two
// stay in step.
const QString kAccessibility = QStringLiteral("accessibility");
} // namespace SettingsUpdatesPage

// Returns five sections in display order. Switches and the interval come from Defaults, while the
// accessibility state comes from a member of the model and is not queried here.
QVariantList SettingsPageModel::updatesPage() const
{
    using namespace SettingsUpdatesPage;
    using SettingsRows::flag;
    using SettingsRows::numberRow;
    using SettingsRows::option;
    using SettingsRows::row;
    using SettingsRows::section;
    using SettingsRows::toggle;
    const Defaults &d = m_defaults;
    QVariantList out;
    out << section(UpdatesTr::tr("Rückfrage"),
                   {toggle(d, QString(PrefKey::asksBeforeUpdate), UpdatesTr::tr("Vor dem Aktualisieren nachfragen"), true)},
                   UpdatesTr::tr("Ausgeschaltet lädt und installiert Quorvel ein Update gleich nach dem Klick. Signatur, "
                          "Entwickler und Prozessor prüft es in jedem Fall."));
    // The numbers are hours: 168 is 7 × 24, a week, and 0 stands for checking by hand only. With
    // nothing stored the fallback 24 marks the daily choice; a stored 12 marks the second one. A
    // stored 5 is passed on unchanged and matches none of them.
    out << section(UpdatesTr::tr("Prüfung"),
                   {numberRow(d, QStringLiteral("updateIntervalHours"), UpdatesTr::tr("Automatisch prüfen"), 24,
                              {{6, UpdatesTr::tr("Alle 6 Stunden")},
                               {12, UpdatesTr::tr("Alle 12 Stunden")},
                               {24, UpdatesTr::tr("Täglich")},
                               {168, UpdatesTr::tr("Wöchentlich")},
                               {0, UpdatesTr::tr("Nur von Hand")}}),
                    toggle(d, QStringLiteral("notifiesUpdates"), UpdatesTr::tr("Mitteilung, wenn neue Updates verfügbar sind"),
                           true)},
                   UpdatesTr::tr("Geprüft wird im Hintergrund, solange Quorvel läuft (Symbol in der Menüleiste). Jedes "
                          "Update wird nur einmal gemeldet."));

    // The kind of the row depends on the grant. Without it the row is an action whose click
    // reaches updatesTrigger; with it the row only reports a status. The key stays the same in
    // both cases.
    QVariantMap trust = row(m_hasAccessibility ? QStringLiteral("status") : QStringLiteral("action"), kAccessibility,
                            UpdatesTr::tr("Bedienungshilfen"),
                            m_hasAccessibility ? UpdatesTr::tr("Erteilt") : UpdatesTr::tr("Freigeben"),
                            UpdatesTr::tr("Damit „In der App aktualisieren“ den Menüpunkt „Nach Updates suchen“ direkt "
                                   "öffnet."));
    // Only the granted state gets a tone; otherwise the empty one from SettingsRows::row stays.
    if (m_hasAccessibility)
        trust[QStringLiteral("tone")] = QStringLiteral("success");
    out << section(UpdatesTr::tr("In der App aktualisieren"), {trust});

    // Off by default, so the symbol appears only for users who ask for it.
    out << section(UpdatesTr::tr("Liste"),
                   {toggle(d, QStringLiteral("showsUninstallInUpdates"),
                           UpdatesTr::tr("Papierkorb-Symbol zum Deinstallieren zeigen"), false)},
                   UpdatesTr::tr("Zeigt in jeder Zeile ein kleines Papierkorb-Symbol, das die App im Bereich "
                          "„Deinstallieren“ öffnet. Ausgeschaltet bleibt die Liste ruhiger."));

    // The host that update discovery actually asks.
    const QString host = QUrl(UpdateSettings::caskIndexURL()).host();
    // This section has no rows, only its footer. The host is filled in after translation, so each
    // translated text has to keep the %1. Because it is taken from the address in UpdateSettings,
    // the sentence follows when that address changes; only the host name appears, without scheme
    // or path.
    out << section(UpdatesTr::tr("Datenschutz"), {},
                   UpdatesTr::tr("Für die Prüfung fragt Quorvel den Mac App Store, die Update-Server der Hersteller (wie die "
                          "jeweilige App selbst) und die öffentliche Homebrew-Datenbank (%1). Übertragen werden nur "
                          "Bundle-IDs bzw. die Anfrage nach dem Update-Verzeichnis – keine persönlichen Daten. Beta- "
                          "und Testversionen werden nie angeboten.")
                       .arg(host));
    return out;
}

// Handles the one key of this page that needs an action; false means that the key belongs
// elsewhere. Switches and the interval do not pass through here.
bool SettingsPageModel::updatesTrigger(const QString &key)
{
    using namespace SettingsUpdatesPage;
    if (key != kAccessibility)
        return false;
    // Asks the system; the row changes only when the user comes back.
    InAppUpdateTrigger::Accessibility::platform().requestTrust();
    // True means that the click was handled, not that the trust was granted: the result of the
    // request is not looked at, and m_hasAccessibility is left as it was.
    return true;
}
