// The Cleanup page: the areas that are scanned (and the one handed over
// by the navigator), Trash or permanent deletion, asking first, blocked
// entries, the age and size limits, and the cleanup log.
#include "SettingsPageModel.h"
#include "SettingsRows.h"

#include "CleanupCategory.h"
#include "CleanupPrefs.h"
#include "CleanupRunner.h"
#include "Clock.h"
#include "Defaults.h"
#include "Preferences.h"
#include "SettingsNavigator.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace SettingsCleanupPage {
// Gives the page's texts the translation context SettingsPageModel, so they are looked up together
// with other texts under that name.
struct CleanupTr
{
    Q_DECLARE_TR_FUNCTIONS(SettingsPageModel)
};

const QString kCleanupLog = QStringLiteral("cleanupLog");
const QString kRestoreCategories = QStringLiteral("restoreCategories");
// A switch of one cleanup category: this prefix and its raw value.
const QString kCategoryPrefix = QStringLiteral("category:");
} // namespace SettingsCleanupPage

// Builds the page from the stored preferences and changes none of them. Each section is a map of
// rows; extras such as symbols, anchors and the enabled state are added to the map after row(),
// toggle() or section() has made it.
QVariantList SettingsPageModel::cleanupPage() const
{
    using namespace SettingsCleanupPage;
    using SettingsRows::flag;
    using SettingsRows::numberRow;
    using SettingsRows::option;
    using SettingsRows::row;
    using SettingsRows::section;
    using SettingsRows::toggle;
    const Defaults &d = m_defaults;
    QVariantList out;

    // The developer areas are listed on the Mavrix page.
    static const QSet<CleanupCategory> elsewhere{CleanupCategory::developer, CleanupCategory::browserCaches,
                                                 CleanupCategory::aiTools, CleanupCategory::aiModels};
    // Read once for the whole page, so the area switches and the restore button below judge the
    // same set.
    const QSet<CleanupCategory> enabled = CleanupPrefs::enabledSet();
    QVariantList areas;
    for (CleanupCategory c : CleanupCategories::all()) {
        if (elsewhere.contains(c))
            continue;
        // The raw value ties the row to its category: behind kCategoryPrefix it comes back to
        // cleanupSwitch(), and behind "bereich-" it names the place on the page that can be
        // scrolled to.
        const QString raw = CleanupCategories::rawValue(c);
        QVariantMap r = row(QStringLiteral("switch"), kCategoryPrefix + raw, CleanupCategories::title(c),
                            enabled.contains(c));
        r[QStringLiteral("symbol")] = CleanupCategories::symbol(c);
        r[QStringLiteral("anchor")] = QStringLiteral("bereich-") + raw;
        areas << r;
    }
    QVariantMap areaSection =
        section(CleanupTr::tr("Bereiche"), areas,
                CleanupTr::tr("Nur eingeschaltete Bereiche werden untersucht. Vorausgewählt wird immer nur, was „sicher“ "
                       "ist. Vorgabe: Caches, Temporäre Dateien und Papierkorb."));
    areaSection[QStringLiteral("headerAnchor")] = QStringLiteral("bereiche");
    // The restore button is enabled only while the set differs from the default. Sets compare
    // without order, so switching an area off and on again counts as unchanged.
    areaSection[QStringLiteral("footerAction")] =
        QVariantMap{{QStringLiteral("key"), kRestoreCategories},
                    {QStringLiteral("title"), CleanupTr::tr("Vorgabe wiederherstellen")},
                    {QStringLiteral("enabled"), enabled != CleanupPrefs::defaultCategories()}};
    out << areaSection;

    const bool permanent = flag(d, QString(CleanupPrefs::deletesPermanentlyKey), false);
    out << section(CleanupTr::tr("Ziel"),
                   {toggle(d, QString(CleanupPrefs::deletesPermanentlyKey),
                           CleanupTr::tr("Endgültig löschen statt in den Papierkorb"), false)},
                   CleanupTr::tr("Zwischenspeicher, temporäre Dateien und Protokolle löscht Quorvel immer sofort – im "
                          "Papierkorb würden sie weiter Platz belegen. Bereiche mit deinen eigenen Dateien "
                          "(Installer, Downloads, Sicherungen, große Dateien, Reste, Browserdaten) kommen dagegen in "
                          "den Papierkorb und lassen sich von dort zurückholen. Eingeschaltet werden auch sie "
                          "endgültig gelöscht: Der Platz ist sofort frei, zurückholen lässt sich nichts mehr. Das "
                          "Deinstallieren bleibt davon unberührt – „Rückgängig machen“ funktioniert dort weiter."));

    QVariantMap asks = toggle(d, QString(PrefKey::asksBeforeCleanup), CleanupTr::tr("Vor dem Bereinigen nachfragen"), true);
    // Locked but not rewritten: the switch keeps showing the stored answer, which counts again as
    // soon as permanent deletion is off. The footer explains why it cannot be changed meanwhile.
    asks[QStringLiteral("enabled")] = !permanent;
    out << section(CleanupTr::tr("Rückfrage"), {asks},
                   permanent ? CleanupTr::tr("Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt "
                                      "sich nichts zurückholen.")
                             : CleanupTr::tr("Ausgeschaltet startet die Auswahl sofort. Eigene Dateien kommen dabei in "
                                      "den Papierkorb und lassen sich zurückholen."));

    out << section(CleanupTr::tr("Anzeige"),
                   {toggle(d, QString(CleanupPrefs::showsBlockedKey), CleanupTr::tr("Gesperrte Einträge anzeigen"), false)},
                   CleanupTr::tr("„Gesperrt“ sind Einträge, die gerade nicht entfernt werden können – z. B. weil die App "
                          "läuft oder eine Datei geöffnet ist. Ausgeschaltet werden sie nicht aufgelistet."));

    // The number after each title is the default, and it has to be among the choices listed behind
    // it, as 3 is among 1, 3, 7 and 14. Choices pair the number with its text in the unit the key
    // names: 1000 reads as 1 GB for a key in MB, and 12 as one year for a key in months.
    out << section(
        CleanupTr::tr("Alter und Größe"),
        {numberRow(d, QString(CleanupPrefs::temporaryDaysKey), CleanupTr::tr("Temporäre Dateien älter als"), 3,
                   {{1, CleanupTr::tr("1 Tag")}, {3, CleanupTr::tr("3 Tage")}, {7, CleanupTr::tr("7 Tage")}, {14, CleanupTr::tr("14 Tage")}}),
         numberRow(d, QString(CleanupPrefs::logDaysKey), CleanupTr::tr("Protokolle älter als"), 7,
                   {{7, CleanupTr::tr("7 Tage")}, {14, CleanupTr::tr("14 Tage")}, {30, CleanupTr::tr("30 Tage")}, {90, CleanupTr::tr("90 Tage")}}),
         numberRow(d, QString(CleanupPrefs::largeFileMBKey), CleanupTr::tr("Große Dateien ab"), 500,
                   {{250, CleanupTr::tr("250 MB")},
                    {500, CleanupTr::tr("500 MB")},
                    {1000, CleanupTr::tr("1 GB")},
                    {2000, CleanupTr::tr("2 GB")},
                    {5000, CleanupTr::tr("5 GB")}}),
         numberRow(d, QString(CleanupPrefs::largeFileMonthsKey), CleanupTr::tr("… und nicht geöffnet seit"), 12,
                   {{3, CleanupTr::tr("3 Monaten")}, {6, CleanupTr::tr("6 Monaten")}, {12, CleanupTr::tr("1 Jahr")}, {24, CleanupTr::tr("2 Jahren")}})});

    QVariantMap log = row(QStringLiteral("action"), kCleanupLog, CleanupTr::tr("Protokoll"), CleanupTr::tr("Öffnen"));
    // Before the first cleanup there may be no log, and then the button is disabled.
    // cleanupTrigger() tests again, since the file can vanish while the page is open.
    log[QStringLiteral("enabled")] = QFileInfo(CleanupRunner::logFile()).isFile();
    out << section(QString(), {log},
                   CleanupTr::tr("Jede Bereinigung wird mit Datum und Pfad in ~/Library/Logs/Quorvel/Bereinigen.log "
                          "festgehalten."));
    return out;
}

// Handles the category switches alone; another key returns false.
bool SettingsPageModel::cleanupSwitch(const QString &key, bool on)
{
    using namespace SettingsCleanupPage;
    if (!key.startsWith(kCategoryPrefix))
        return false;
    const auto category = CleanupCategories::fromRawValue(key.mid(kCategoryPrefix.size()));
    // The prefix shows that the key was meant for this page, so an unknown category is reported as
    // handled and the stored set stays untouched.
    if (!category)
        return true;
    // Applied to the set stored now: a category switched on elsewhere
    // while the page was open stays on.
    QSet<CleanupCategory> enabled = CleanupPrefs::enabledSet();
    if (on)
        enabled.insert(*category);
    else
        enabled.remove(*category);
    CleanupPrefs::setEnabled(enabled);
    return true;
}

bool SettingsPageModel::cleanupTrigger(const QString &key)
{
    using namespace SettingsCleanupPage;
    if (key == kRestoreCategories) {
        // The default is what a missing list means; no list of three is stored.
        m_defaults.remove(QString(CleanupPrefs::enabledKey));
        return true;
    }
    if (key == kCleanupLog) {
        const QString log = CleanupRunner::logFile();
        if (QFileInfo(log).isFile())
            Workspace::current().openUrl(QUrl::fromLocalFile(log));
        return true;
    }
    return false;
}

// Takes up the category the navigator asks to have switched on, but leaves the change itself to
// finishHandOver(). Between the two m_handOver holds the category and the timer runs.
void SettingsPageModel::startHandOver()
{
    // A hand-over still waiting is completed before m_handOver is overwritten, otherwise its
    // category would be lost. This comes before the test of page and tab, so leaving the cleanup
    // tab also completes it instead of dropping it.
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
    // Taking the value and clearing the member in one step makes a repeated call harmless: the
    // second finds nothing and returns. It is also empty before setEnabled() runs, so a call
    // coming back in from there does not apply the category twice.
    const auto category = std::exchange(m_handOver, std::nullopt);
    if (!category)
        return;
    // Joined to the set stored at this moment, so switches changed while the timer ran are kept.
    // For a category that is already on, the union is the same set.
    CleanupPrefs::setEnabled(CleanupPrefs::enabledSet() + QSet<CleanupCategory>{*category});
    // A newer hand-over that replaced this one stays for its own run.
    if (m_navigator.activate() == category)
        m_navigator.setActivate(std::nullopt);
}
