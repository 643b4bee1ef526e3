/*
 * Turns counts, dates and update records into the wording of the updates screen, and picks the
 * symbol name, colour name or button kind that goes with it. Nothing is stored between calls, so
 * the caller hands in whatever a text depends on, the current time included. The summary functions
 * take the same four values and must be changed together, or headline, symbol and colour
 * contradict each other. The detail lines send versions through version() for a uniform dash, and
 * the button functions test a record in order of priority, where the first match wins.
 */
#include "UpdatesTexts.h"

#include "AppInfo.h"
#include "Format.h"

#include <QFileInfo>

#include <cmath>

// Tests the stored type before converting, because toLongLong() would also accept a text such as
// "12". That text, a double or an unset value gives 24. Zero and negative integers pass through
// unchanged, and schedulePart turns them into "aus".
qint64 UpdatesTexts::intervalHours(const QVariant &stored)
{
    // The schedule reads only whole numbers; anything else is its default.
    const bool integer = stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int;
    return integer ? stored.toLongLong() : 24;
}

// Existing results outrank a running check: the headline keeps reporting them during a repeat
// check, and isChecking matters only while there are none. With 10 results and no update, 10
// unchecked reads "Keine App ließ sich prüfen", 3 unchecked "Keine Updates gefunden" and 0
// unchecked "Alles aktuell".
QString UpdatesTexts::headline(int resultCount, int availableCount, bool isChecking, int uncheckedCount)
{
    if (resultCount > 0) {
        // Has to come before the next test, which the same counts would satisfy too.
        if (availableCount == 0 && uncheckedCount >= resultCount)
            return tr("Keine App ließ sich prüfen");
        if (availableCount == 0 && uncheckedCount > 0)
            return tr("Keine Updates gefunden");
        if (availableCount == 0)
            return tr("Alles aktuell");
        // One update needs its own sentence, since the pattern below would give "1 Updates".
        if (availableCount == 1)
            return tr("1 Update verfügbar");
        return tr("%1 Updates verfügbar").arg(availableCount);
    }
    return isChecking ? tr("Updates werden gesucht") : tr("Noch nicht geprüft");
}

QString UpdatesTexts::summarySymbol(int resultCount, int availableCount, bool isChecking, int uncheckedCount)
{
    // Unlike in headline, a running check comes first here. During a repeat check with 2 updates
    // found, the arrows turn up beside "2 Updates verfügbar".
    if (isChecking || resultCount == 0)
        return QStringLiteral("arrow.triangle.2.circlepath");
    // Unchecked apps bring the warning only while no update is available; one available update is
    // enough for the download arrow.
    if (availableCount == 0 && uncheckedCount > 0)
        return QStringLiteral("exclamationmark.triangle");
    return availableCount == 0 ? QStringLiteral("checkmark.seal") : QStringLiteral("arrow.down.circle");
}

QString UpdatesTexts::summaryColor(int resultCount, int availableCount, bool isChecking, int uncheckedCount)
{
    // Same conditions in the same order as summarySymbol, so that symbol and colour change at the
    // same moment.
    if (isChecking || resultCount == 0)
        return QStringLiteral("secondaryText");
    if (availableCount == 0 && uncheckedCount > 0)
        return QStringLiteral("hintText");
    return availableCount == 0 ? QStringLiteral("successText") : QStringLiteral("accent");
}

QString UpdatesTexts::schedulePart(const QVariant &storedInterval)
{
    const qint64 hours = intervalHours(storedInterval);
    // Below one hour the schedule never checks: say so, not "alle -5 Stunden".
    if (hours <= 0)
        return tr("automatische Prüfung aus");
    // 168 hours are 7 × 24. Other values keep the plain hour count, so 48 reads "alle 48 Stunden".
    if (hours == 168)
        return tr("automatisch wöchentlich");
    if (hours == 24)
        return tr("automatisch täglich");
    return tr("automatisch alle %1 Stunden").arg(hours);
}

// Joins up to three parts. With 3 unchecked apps, no check so far and 24 hours stored, it reads "3
// Apps nicht prüfbar · Noch keine Prüfung · automatisch täglich".
QString UpdatesTexts::subline(const std::optional<QDateTime> &lastCheck, const QVariant &storedInterval,
                              const QDateTime &now, int uncheckedCount)
{
    const QString last = lastCheck
                             ? tr("Zuletzt geprüft %1").arg(Format::relativeDate(lastCheck, now, AppInfo::languageLocale()))
                             : tr("Noch keine Prüfung");
    // The separator belongs to this optional part, so that a count of 0 leaves no dot at the start
    // of the line.
    const QString unchecked = uncheckedCount > 0
                                  ? tr("%n Apps nicht prüfbar", nullptr, uncheckedCount) + QStringLiteral(" · ")
                                  : QString();
    return unchecked + last + QStringLiteral(" · ") + schedulePart(storedInterval);
}

QString UpdatesTexts::checkLabel(int checked, int total)
{
    // Same limit as in checkFraction, so the label starts counting when a fraction becomes
    // available.
    if (total < 1)
        return tr("Apps werden gesucht …");
    return tr("Prüfe %1 von %2 …").arg(checked).arg(total);
}

// 3 of 12 gives 0.25. A total below 1 yields no value, which also keeps the division away from
// zero. The result is not clamped: it stays within 0 and 1 only if the caller keeps checked
// between 0 and total.
std::optional<double> UpdatesTexts::checkFraction(int checked, int total)
{
    if (total < 1)
        return std::nullopt;
    // Converted before dividing, as whole-number division would give 0 until the last app is done.
    return double(checked) / double(total);
}

QString UpdatesTexts::version(const std::optional<QString> &version)
{
    // A present but empty version counts as unknown too.
    return version && !version->isEmpty() ? *version : QStringLiteral("–");
}

// A waiting update is named before any other version, because it is what the next start installs.
// After that the source decides the wording: a version from the app's own feed is credited to the
// maker, one from another source is merely called publicly named.
QString UpdatesTexts::managedDetail(const UpdateInfo &info)
{
    const QString base = tr("Installiert %1").arg(version(info.app.version));
    // The arg() with several strings fills the placeholders in one pass, so a "%2" inside the base
    // text would not be replaced by the version.
    if (info.pending)
        return tr("%1 · Update %2 liegt bereit – wird beim nächsten Start installiert")
            .arg(base, version(info.pending->version));
    if (info.source == UpdateInfo::Source::appFeed)
        return tr("%1 · neu beim Hersteller: %2").arg(base, version(info.latestVersion));
    return tr("%1 · öffentlich genannt %2").arg(base, version(info.latestVersion));
}

QString UpdatesTexts::unknownReason(const UpdateInfo &info)
{
    const QString installed = version(info.app.version);
    // The reason is used only with the unknown status; in other cases the installed version stands
    // alone, without a trailing separator.
    if (info.status.kind == UpdateInfo::StatusKind::unknown && !info.status.reason.isEmpty())
        return installed + QStringLiteral(" · ") + info.status.reason;
    return installed;
}

QString UpdatesTexts::skippedDetail(const UpdateInfo &info)
{
    // Reads "1.2 → 1.3", or "1.2 → –" when the newer version is not known.
    return version(info.app.version) + QStringLiteral(" → ") + version(info.latestVersion);
}

QString UpdatesTexts::unconfirmedDetail(const UpdateInfo &info)
{
    return tr("Installiert %1 · öffentlich genannt %2 · nicht bestätigt")
        .arg(version(info.app.version), version(info.latestVersion));
}

QString UpdatesTexts::upToDateDetail(const UpdateInfo &info)
{
    const QString installed = version(info.app.version);
    // An empty note is treated like a missing one, so that no separator is left dangling.
    if (info.note && !info.note->isEmpty())
        return installed + QStringLiteral(" · ") + *info.note;
    return installed;
}

QString UpdatesTexts::managedFooter(const QString &processor, const QString &macOS)
{
    return tr("Diese Apps haben einen eigenen Updater. Welche Version zu diesem Mac (%1, macOS %2) passt, weiß nur "
              "er – deshalb meldet Quorvel hier keine Updates. Was Quorvel in der App selbst findet (bereits "
              "geladenes Update, Update-Feed, Download-Adresse), wird direkt angeboten.")
        .arg(processor, macOS);
}

QString UpdatesTexts::unknownFooter(bool anySourceFailed)
{
    // A source that could not be asked says nothing about what is public.
    if (anySourceFailed)
        return tr("Bei einigen dieser Apps ließ sich die Update-Quelle nicht abfragen – „Jetzt prüfen“ versucht es "
                  "erneut. Die anderen haben keine öffentliche Versionsangabe; viele prüfen beim Start selbst auf "
                  "Updates.");
    return tr("Für diese Apps gibt es keine öffentliche Versionsangabe. Viele prüfen beim Start selbst auf Updates.");
}

QString UpdatesTexts::unconfirmedFooter(const QString &processor, const QString &macOS)
{
    return tr("Für diese Apps wird irgendwo eine neuere Version genannt – ob sie auf diesem Mac (%1, macOS %2) "
              "läuft, ist aber nicht belegt. Deshalb zählt Quorvel sie nicht als Update. Apps mit eigenem Updater "
              "bieten sie selbst an, sobald sie passt.")
        .arg(processor, macOS);
}

// Names what pressing the header will do, not its present state: a closed group "Extras" with 4
// apps gives "Extras, 4 Apps, aufklappen". tr() puts in the count for %n first, then arg() fills
// title and action.
QString UpdatesTexts::collapsibleAccessibleName(const QString &title, int count, bool isOpen)
{
    return tr("%1, %n Apps, %2", nullptr, count).arg(title, isOpen ? tr("zuklappen") : tr("aufklappen"));
}

// The direct download is offered only for apps that manage their own updates; with another status
// the same record falls through to the page button. Without a usable address there is no button.
std::optional<UpdatesTexts::DownloadButton> UpdatesTexts::downloadButton(const UpdateInfo &info,
                                                                         const QString &processor)
{
    const std::optional<QUrl> direct = UpdateInfo::webAddress(info.directDownload);
    if (direct && info.status.kind == UpdateInfo::StatusKind::managedByApp) {
        // Taken from the path alone, so a query after the file name does not show: the path
        // /files/App-2.1.dmg gives "App-2.1.dmg".
        const QString file = QFileInfo(direct->path()).fileName();
        return DownloadButton{DownloadButton::Kind::directDownload, tr("Direkt-Download"),
                              tr("Lädt „%1“ direkt vom Hersteller (passend für %2). Quorvel beobachtet die App, bis "
                                 "die neue Version installiert ist.")
                                  .arg(file, processor)};
    }
    const std::optional<QUrl> downloadPage = UpdateInfo::webAddress(info.downloadPage);
    // The homepage is only the fallback. downloadPage stays a separate variable because the
    // tooltip may say "gefunden in der App selbst" for that address alone.
    const std::optional<QUrl> page = downloadPage ? downloadPage : UpdateInfo::webAddress(info.homepage);
    if (!page)
        return std::nullopt;
    // Encoded form, so a host with international letters appears as its "xn--" name. An address
    // without a host is shown in full instead.
    const QString host = page->host(QUrl::FullyEncoded);
    const QString where = host.isEmpty() ? page->toString(QUrl::FullyEncoded) : host;
    const QString tooltip = downloadPage
                                ? tr("Öffnet die Download-Seite des Herstellers (%1) – gefunden in der App selbst.")
                                : tr("Öffnet die Download-Seite des Herstellers (%1).");
    return DownloadButton{DownloadButton::Kind::downloadPage, tr("Download-Seite"), tooltip.arg(where)};
}

// A downloaded update comes first, then a separate updater program, then the app's own menu item.
// Only the restart is marked prominent.
UpdatesTexts::Trailing UpdatesTexts::managedTrailing(const UpdateInfo &info)
{
    if (info.pending)
        return {Trailing::Kind::restart, tr("Neu starten"),
                tr("Update %1 ist bereits geladen. Quorvel beendet „%2“ und öffnet die App wieder – dabei "
                   "installiert sie das Update selbst.")
                    .arg(info.pending->version, info.app.name),
                true};
    if (info.mechanism.kind == UpdateMechanism::Kind::managed)
        return {Trailing::Kind::openManager, tr("Updater öffnen"),
                tr("Öffnet %1 – dort wird „%2“ aktualisiert.").arg(info.mechanism.name, info.app.name), false};
    return {Trailing::Kind::checkInApp, tr("In der App prüfen"),
            tr("Öffnet die App und – mit der Berechtigung „Bedienungshilfen“ – ihren Menüpunkt „Nach Updates "
               "suchen“."),
            false};
}

UpdatesTexts::Trailing UpdatesTexts::unconfirmedTrailing(const UpdateInfo &info)
{
    // These two kinds go on to the maker's page; any other mechanism is asked through the app
    // itself.
    switch (info.mechanism.kind) {
    case UpdateMechanism::Kind::appStore:
    case UpdateMechanism::Kind::other:
        break;
    default:
        return {Trailing::Kind::checkInApp, tr("In der App prüfen"),
                tr("Fragt den Updater der App – er weiß, ob die Version für diesen Mac bereitsteht."), false};
    }
    // The empty result has the kind none. The addresses tested are the two from which
    // downloadButton takes its page.
    if (!UpdateInfo::webAddress(info.downloadPage) && !UpdateInfo::webAddress(info.homepage))
        return {};
    return {Trailing::Kind::openDownloadPage, tr("Download-Seite"),
            tr("Seite des Herstellers – dort steht, für welche Macs die Version gedacht ist."), false};
}

QString UpdatesTexts::availableHeader(int count) { return tr("Updates verfügbar (%1)").arg(count); }

QString UpdatesTexts::allKindsEntry(int count) { return tr("Alle Arten (%1)").arg(count); }

QString UpdatesTexts::kindEntry(const QString &kindTitle, int count) { return tr("%1 (%2)").arg(kindTitle).arg(count); }

QString UpdatesTexts::kindCardTitle(const QString &kindTitle, int count)
{
    // Joined without tr(), so the form "title (3)" is the same in each language.
    return kindTitle + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QString UpdatesTexts::confirmTitle(const UpdateInfo &info)
{
    // A missing version gets a sentence of its own instead of the dash, which would not read as a
    // target.
    if (info.latestVersion)
        return tr("„%1“ auf %2 aktualisieren?").arg(info.app.name, *info.latestVersion);
    return tr("„%1“ auf die neue Version aktualisieren?").arg(info.app.name);
}

QString UpdatesTexts::confirmMessage(bool isPackage, bool isRunning)
{
    const QString backup = tr("Vorher sichert Quorvel die bisherige Version. Ist die App nach dem Update "
                              "unvollständig oder beschädigt, wird sie automatisch zurückgelegt.");
    // Starts with a space because both messages place it directly behind the sentence before; when
    // the app is not running nothing is left over.
    const QString quit = isRunning ? tr(" Die App wird dafür beendet.") : QString();
    // The backup goes with its entry under "Gerade aktualisiert", not after a week.
    if (isPackage)
        return tr("Quorvel lädt das Installationspaket vom Hersteller, prüft Signatur und Entwickler und öffnet es "
                  "im Installer von macOS – dort bestätigst du die Installation. %1%2")
            .arg(backup, quit);
    return tr("Quorvel lädt das Update vom Hersteller, prüft Signatur und Entwickler und ersetzt dann die App. "
              "%1 Die bisherige Version bleibt gesichert, solange das Update unter „Gerade aktualisiert“ steht.%2")
        .arg(backup, quit);
}

QString UpdatesTexts::overrideTitle(const QString &name) { return tr("„%1“ ohne Prüfung installieren?").arg(name); }

QString UpdatesTexts::overrideMessage(const std::optional<QString> &failure)
{
    // Ends in a blank line that sets the reason apart; without a failure the message starts at
    // once with the warning.
    const QString reason = failure ? tr("Grund: %1\n\n").arg(*failure) : QString();
    // Lists which checks are left out and which still run, so it has to change together with the
    // installation it describes.
    return reason
           + tr("Quorvel kann dann nicht sicherstellen, dass das Update unverändert vom Hersteller stammt. "
                "Übersprungen werden Signatur-, Entwickler- und Gatekeeper-Prüfung; App-Kennung, Prozessor und "
                "macOS-Version werden weiterhin geprüft. Die bisherige Version wird vorher gesichert und bei einer "
                "unvollständigen Installation automatisch zurückgelegt. Du installierst auf eigene Verantwortung.");
}

// confirmMessage quotes this heading. Rewording one alone would point the user to a section they
// cannot find.
QString UpdatesTexts::recentTitle(int count) { return tr("Gerade aktualisiert (%1)").arg(count); }

QString UpdatesTexts::confirmButton() { return tr("Jetzt aktualisieren"); }
QString UpdatesTexts::overrideButton() { return tr("Auf eigene Verantwortung installieren"); }
QString UpdatesTexts::cancelButton() { return tr("Abbrechen"); }
