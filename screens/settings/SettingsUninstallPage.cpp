// The Uninstall page: asking before a removal, Trash or permanent deletion,
// what is preselected and listed, the removal logs, and the way to the
// removal of Quorvel itself.
#include "SettingsPageModel.h"
#include "SettingsRows.h"

#include "Defaults.h"
#include "Paths.h"
#include "Preferences.h"
#include "SettingsNavigator.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace SettingsUninstallPage {
// Gives the page's texts the translation context of SettingsPageModel, so they are looked up
// together with the strings that the model translates through its own tr.
struct UninstallTr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

// These keys tie page and trigger together: uninstallPage puts them into its maps, and
// uninstallTrigger compares the clicked key with them.
const QString kLogFolder = QStringLiteral("uninstallLogs");
const QString kToRemoval = QStringLiteral("toSelfRemoval");
} // namespace SettingsUninstallPage

// Returns five sections in display order. It only reads the state, so a changed setting or a newly
// created log folder shows up when the page is built again.
QVariantList SettingsPageModel::uninstallPage() const
{
    using namespace SettingsUninstallPage;
    using SettingsRows::flag;
    using SettingsRows::numberRow;
    using SettingsRows::option;
    using SettingsRows::row;
    using SettingsRows::section;
    using SettingsRows::toggle;
    const Defaults &d = m_defaults;
    // Read once and used for the first footer, the marked choice and the warning, so the three
    // cannot contradict each other within one build.
    const RemovalMode mode = Prefs::removalMode(d);
    QVariantList out;
    // The switch is on when nothing is stored. It shows the stored value in both modes; only the
    // footer changes, because with permanent deletion the question comes regardless of the switch.
    out << section(UninstallTr::tr("Rückfrage"),
                   {toggle(d, QString(PrefKey::asksBeforeUninstall), UninstallTr::tr("Vor dem Deinstallieren nachfragen"), true)},
                   mode == RemovalMode::permanent
                       ? UninstallTr::tr("Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt sich nichts "
                                "zurückholen.")
                       : UninstallTr::tr("Ausgeschaltet beginnt das Deinstallieren sofort. „Rückgängig machen“ holt die App "
                                "und ihre Daten danach zurück."));

    // Built by hand instead of with numberRow, because the stored value is a text. Value and
    // options both use the raw value of the mode, so the marked option is found by comparing equal
    // texts.
    QVariantMap removal = row(QStringLiteral("choice"), QString(PrefKey::removalMode), UninstallTr::tr("Gefundene Dateien"),
                              Prefs::rawValue(mode));
    removal[QStringLiteral("options")] =
        QVariantList{option(Prefs::rawValue(RemovalMode::trash), UninstallTr::tr("In den Papierkorb legen (empfohlen)")),
                     option(Prefs::rawValue(RemovalMode::permanent), UninstallTr::tr("Sofort endgültig löschen"))};
    QVariantList removalRows{removal};
    // The warning stands directly under the choice it concerns, and only while permanent deletion
    // is selected. It has an empty key, since it stands for no setting.
    if (mode == RemovalMode::permanent) {
        QVariantMap warning = row(QStringLiteral("hint"), QString(),
                                  UninstallTr::tr("Endgültig gelöschte Dateien lassen sich nicht wiederherstellen – auch nicht "
                                         "aus dem Papierkorb."),
                                  QVariant());
        warning[QStringLiteral("tone")] = QStringLiteral("danger");
        removalRows << warning;
    }
    out << section(UninstallTr::tr("Entfernen"), removalRows);

    // Both switches are off until the user turns them on: likely matches are not preselected, and
    // Apple's apps are not listed.
    out << section(UninstallTr::tr("Auswahl"),
                   {toggle(d, QStringLiteral("preselectsLikely"),
                           UninstallTr::tr("„Vermutlich“ zugehörige Dateien vorab auswählen"), false),
                    toggle(d, QStringLiteral("showsAppleApps"), UninstallTr::tr("Apps von Apple anzeigen (z. B. Pages, iMovie, Xcode)"),
                           false)},
                   UninstallTr::tr("Programme, die zu macOS gehören (Safari, Mail, Fotos …), erscheinen nie – sie liegen auf "
                          "dem schreibgeschützten System-Volume."));

    QVariantMap logs = row(QStringLiteral("action"), kLogFolder, UninstallTr::tr("Protokolle"), UninstallTr::tr("Ordner öffnen"));
    // With no log folder there is nothing to open, so the row is shown but disabled.
    logs[QStringLiteral("enabled")] = QFileInfo(Paths::appLogs()).isDir();
    out << section(QString(), {logs},
                   UninstallTr::tr("Je App ein Protokoll mit Datum und Pfaden in ~/Library/Logs/Quorvel. Es bleibt, bis du den "
                          "Vorgang mit „Abschließen“ beendest – dann wird es mit gelöscht."));

    // A section with no header and no rows, which exists only for its card. The key inside the
    // card is the one that uninstallTrigger answers.
    QVariantMap card = section(QString(), {});
    card[QStringLiteral("card")] = QVariantMap{
        {QStringLiteral("symbol"), QStringLiteral("trash.circle.fill")},
        {QStringLiteral("title"), UninstallTr::tr("Quorvel nicht mehr nötig?")},
        {QStringLiteral("text"), UninstallTr::tr("Quorvel lässt sich selbst genauso sauber entfernen wie jede andere App – "
                                        "rückstandslos, mit allen Einstellungen, Sicherungen, dem Hilfsdienst und "
                                        "den Berechtigungen.")},
        {QStringLiteral("button"), UninstallTr::tr("Zu „Quorvel entfernen“ unter „Über“")},
        {QStringLiteral("key"), kToRemoval}};
    out << card;
    return out;
}

// Returns true when the key belongs to this page, even if nothing could be done, and false for a
// key it does not know.
bool SettingsPageModel::uninstallTrigger(const QString &key)
{
    using namespace SettingsUninstallPage;
    if (key == kLogFolder) {
        // Tested again at the click, because the folder can disappear after the page was built.
        // The key still counts as handled then.
        if (QFileInfo(Paths::appLogs()).isDir())
            Workspace::current().showFolder(Paths::appLogs());
        return true;
    }
    // Leads to the About tab and names the place on it that is meant, so the removal itself is not
    // started from here.
    if (key == kToRemoval) {
        // Replaces a pending hand-over or target; the window switches tab itself.
        m_navigator.show(SettingsTab::about, QStringLiteral("quorvel-entfernen"), m_defaults);
        return true;
    }
    return false;
}
