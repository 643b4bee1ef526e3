/*
 * Builds the maintenance screen's texts and a few numbers shown beside them from the values passed
 * in. Jobs are mapped to fixed texts and expected seconds by switches, lists are joined into
 * dialog messages, and sizes and dates go through Format. No state is kept between calls, so the
 * same arguments give the same text as long as the language stays the same. Missing readings and
 * out-of-range indexes get a text or value of their own instead of being a precondition for the
 * caller.
 */
#include "MaintenanceTexts.h"

#include "DisplayText.h"
#include "Format.h"

#include <algorithm>
#include <cmath>

using Job = MaintenanceCenter::Job;

// The switch has no default so that a compiler can warn when a new job lacks a value; the final
// return covers a value outside the enum.
int MaintenanceTexts::seconds(Job job, bool hasSnapshots)
{
    switch (job) {
    case Job::memory: return 5;
    case Job::purgeable: return hasSnapshots ? 20 : 1;
    case Job::dns: return 2;
    case Job::launchServices: return 90;
    case Job::quickLook: return 5;
    case Job::spotlight: return 5;
    case Job::verifyDisk: return 240;
    }
    return 0;
}

// Adds up the expected seconds and rounds to minutes: launchServices and verifyDisk give 90 + 240
// = 330 s, which is 5.5 and reads as 6. An empty list totals 0 and falls under the first text.
QString MaintenanceTexts::durationText(const QList<Job> &jobs, bool hasSnapshots)
{
    int total = 0;
    for (Job j : jobs)
        total += seconds(j, hasSnapshots);
    if (total < 60)
        return tr("unter 1 Min.");
    // Halves round away from zero: 90 s read "ca. 2 Min.".
    return tr("ca. %1 Min.").arg(std::lround(total / 60.0));
}

// Puts together the numbered job list, the notes and the password line. Callers compare this text
// to notice changes between question and answer, so it must depend on nothing but its arguments
// and the language.
QString MaintenanceTexts::runAllMessage(const QList<Job> &jobs, int snapshotCount, bool helperEnabled)
{
    QStringList lines;
    for (int i = 0; i < jobs.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + MaintenanceCenter::title(jobs.at(i)));
    // What some jobs will do, as one block after an empty line: never read
    // as one more line of the numbered list.
    QStringList notes;
    // Without snapshots the purgeable job has nothing to remove, so the note would announce a
    // removal that does not happen.
    if (jobs.contains(Job::purgeable) && snapshotCount > 0)
        notes.append(tr("Löschbarer Speicher: %n lokale Time-Machine-Schnappschüsse werden entfernt – die Backups "
                        "auf dem Time-Machine-Laufwerk bleiben.",
                        nullptr, snapshotCount));
    if (jobs.contains(Job::spotlight))
        notes.append(tr("Spotlight: Der Suchindex wird neu aufgebaut – das dauert bis zu einige Stunden."));
    if (jobs.contains(Job::verifyDisk))
        notes.append(tr("Laufwerk prüfen: Mauszeiger und Fenster können dabei einige Sekunden stocken – das ist "
                        "normal, der Mac reagiert danach von selbst wieder."));
    // The leading line break plus the one added by the final join makes the empty line; the notes
    // themselves are joined by single breaks.
    if (!notes.isEmpty())
        lines.append(QLatin1Char('\n') + notes.join(QLatin1Char('\n')));
    // Purgeable counts here also without snapshots: the message names every
    // job that may need rights.
    const bool privileged = std::any_of(jobs.begin(), jobs.end(), [](Job j) { return MaintenanceCenter::runsPrivileged(j); });
    // This text carries its own leading line break and so also stands apart after an empty line.
    if (privileged && !helperEnabled)
        lines.append(tr("\nFür einige Aufgaben fragt macOS nach dem Admin-Passwort."));
    return lines.join(QLatin1Char('\n'));
}

// The number of finished jobs is named even when it is 0; the other two parts appear from 1 on.
// With done 3, failed 1 and skipped 0 there are two parts, separated by a dot.
QString MaintenanceTexts::summaryText(const MaintenanceCenter::Summary &s)
{
    QStringList parts{tr("%n Aufgaben erledigt", nullptr, s.done)};
    if (s.failed >= 1)
        parts.append(tr("%n mit Problem – siehe die jeweilige Karte", nullptr, s.failed));
    if (s.skipped >= 1)
        parts.append(tr("%n angehalten, nicht ausgeführt", nullptr, s.skipped));
    return tr("Wartung abgeschlossen: ") + parts.join(QStringLiteral(" · ")) + QLatin1Char('.');
}

// The count goes in as the number argument of tr(), which fills %n and lets a translation choose
// the singular or plural form.
QString MaintenanceTexts::snapshotMessage(int count)
{
    return tr("%n lokale Schnappschüsse werden mit „tmutil“ von macOS entfernt. Damit lassen sich ältere Stände nicht "
              "mehr ohne das Time-Machine-Laufwerk zurückholen – die Backups auf dem Time-Machine-Laufwerk selbst "
              "bleiben vollständig erhalten. Time Machine legt neue lokale Schnappschüsse automatisch wieder an.",
              nullptr, count);
}

// Describes the snapshots by count and date range. Snapshots without a valid date still count but
// do not take part in the range, so the count comes from the full list and the dates from the
// filtered one.
QString MaintenanceTexts::snapshotSummary(const QList<LocalSnapshot> &snapshots, const QLocale &locale)
{
    QList<QDateTime> dates;
    for (const LocalSnapshot &s : snapshots) {
        if (s.date && s.date->isValid())
            dates.append(s.date->toLocalTime());
    }
    // Sorting makes first() the oldest and last() the newest, whatever order the caller's list
    // has.
    std::sort(dates.begin(), dates.end());
    const qsizetype n = snapshots.size();
    const QString day = Format::abbreviatedDatePattern(locale);
    if (n == 0)
        return tr("keine");
    // A single snapshot gets its time of day as well; a range of several shows days only.
    if (n == 1) {
        const QString when = dates.isEmpty()
            ? tr("unbekannten Datum")
            : Format::date(dates.first(), day + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat), locale);
        return tr("1 – vom %1").arg(when);
    }
    // Several snapshots, none with a usable date: the bare number is all that can be said.
    if (dates.isEmpty())
        return QString::number(n);
    // The two dates go into one arg() call, so text inserted for %1 is not searched for %2. Three
    // snapshots of which one is dated show that date at both ends.
    return tr("%n – %1 bis %2", nullptr, int(n))
        .arg(Format::date(dates.first(), day, locale), Format::date(dates.last(), day, locale));
}

QString MaintenanceTexts::countLine(int count) { return tr("%n Aufgaben", nullptr, count); }

// An empty selection gets the hint to click instead of a duration, which would otherwise read as
// under one minute.
QString MaintenanceTexts::selectionLine(const QList<Job> &jobs, bool hasSnapshots, bool needsPassword)
{
    if (jobs.isEmpty())
        return tr("Symbole anklicken");
    return durationText(jobs, hasSnapshots) + (needsPassword ? tr(" · Passwort nötig") : QString());
}

// An index equal to the queue size means the pass has run through, and an empty queue reads the
// same way. Inside the queue the index counts from zero: index 1 of 3 reads as job 2 of 3.
QString MaintenanceTexts::passLine(const QList<Job> &queue, int queueIndex)
{
    if (queueIndex < 0 || queueIndex >= queue.size())
        return tr("Abgeschlossen");
    return tr("Aufgabe %1 von %2: %3")
        .arg(queueIndex + 1)
        .arg(queue.size())
        .arg(MaintenanceCenter::title(queue.at(queueIndex)));
}

QString MaintenanceTexts::stopNote(bool cancelRequested)
{
    return cancelRequested ? tr("Hält nach dieser Aufgabe an …") : tr("Eine begonnene Aufgabe wird immer zu Ende geführt.");
}

// The index equals the number of jobs already behind the pass, so it needs no + 1 here, unlike in
// passLine(). The clamp keeps a negative index at 0 and one past the end at the total.
QString MaintenanceTexts::progressLabel(const QList<Job> &queue, int queueIndex)
{
    const int total = int(queue.size());
    return tr("%1 von %2 erledigt").arg(std::clamp(queueIndex, 0, total)).arg(total);
}

// A queue of four at index 1 gives 0.25. An empty queue is divided by 1 instead of 0, and index 0
// gives the minimum of 0.02.
double MaintenanceTexts::progressFraction(const QList<Job> &queue, int queueIndex)
{
    const double f = double(queueIndex) / double(std::max<qsizetype>(queue.size(), 1));
    // The bar never looks empty.
    return std::clamp(f, 0.02, 1.0);
}

// Like the other job switches, this one lists the jobs without a default, so a new job needs a
// text here as well.
QString MaintenanceTexts::cardText(Job job)
{
    switch (job) {
    case Job::memory:
        return tr("macOS nutzt freien Arbeitsspeicher als Zwischenspeicher für Dateien und gibt ihn bei Bedarf selbst "
                  "ab. Freigeben leert diesen Zwischenspeicher sofort – hilfreich, wenn der Speicherdruck hoch ist. "
                  "Danach öffnen Apps und Dateien kurz etwas langsamer. Laufende Apps und ungesicherte Daten bleiben "
                  "unberührt.");
    case Job::purgeable:
        return tr("Speicher, den macOS belegt hält, aber bei Bedarf selbst freigibt – vor allem lokale "
                  "Time-Machine-Schnappschüsse, dazu Zwischenspeicher und iCloud-Dateien, die nur in der Cloud bleiben "
                  "können. Sofort freigeben lassen sich nur die lokalen Schnappschüsse; deine Backups auf dem "
                  "Time-Machine-Laufwerk bleiben erhalten. Den Rest gibt macOS selbst frei, sobald Platz gebraucht "
                  "wird.");
    case Job::dns:
        return tr("macOS merkt sich, zu welcher Adresse ein Name wie „example.com“ gehört – so lange, wie der "
                  "DNS-Server es vorgibt. Wurde ein Eintrag auf dem Server geändert oder neu angelegt, lädt eine "
                  "Website evtl. noch vom alten Ziel oder gar nicht. Leeren sorgt dafür, dass alle Namen sofort neu "
                  "abgefragt werden. Ungefährlich – die ersten Aufrufe danach dauern einen Augenblick länger.");
    case Job::launchServices:
        return tr("macOS führt eine Datenbank aller Programme, aus der das Kontextmenü „Öffnen mit“ und die Zuordnung "
                  "von Dateien zu Apps entstehen. Mit der Zeit sammeln sich dort doppelte oder veraltete Einträge – "
                  "etwa von gelöschten oder mehrfach installierten Apps. Neu aufbauen räumt das auf. Deine gewählten "
                  "Standard-Apps bleiben erhalten; es dauert ein bis zwei Minuten.");
    case Job::quickLook:
        return tr("Der Finder merkt sich Miniaturen und Quick-Look-Vorschauen deiner Dateien. Zeigt er falsche, "
                  "veraltete oder gar keine Vorschauen, hilft es, diesen Zwischenspeicher zu leeren – die Vorschauen "
                  "werden dann neu erzeugt. Ungefährlich, ohne Passwort.");
    case Job::spotlight:
        return tr("Findet die Suche Dateien oder Apps nicht mehr, die sicher vorhanden sind, ist oft der Suchindex "
                  "beschädigt. Quorvel gibt macOS nur das Startsignal (dauert Sekunden); den Index baut macOS danach "
                  "selbst im Hintergrund neu auf – je nach Datenmenge bis zu einige Stunden. So lange findet die Suche "
                  "noch nicht alles, und der Mac ist etwas beschäftigter. Deine Dateien bleiben unberührt.");
    case Job::verifyDisk:
        return tr("Prüft das Dateisystem deines Startlaufwerks auf Fehler – wie „Erste Hilfe“ im "
                  "Festplattendienstprogramm, aber nur lesend: Es wird nichts verändert oder repariert. Die Prüfung "
                  "dauert einige Minuten; dabei können Mauszeiger und Fenster für einige Sekunden stocken – das ist "
                  "normal, macOS hält das Laufwerk dafür kurz an. Findet sie Fehler, zeigt Quorvel, wie du weiter "
                  "vorgehst.");
    }
    return {};
}

QString MaintenanceTexts::buttonText(Job job)
{
    switch (job) {
    case Job::memory:
    // The second argument only disambiguates: it lets translators treat this word apart from the
    // same word used elsewhere, and it is never shown.
    case Job::purgeable: return tr("Freigeben", "wartung.freigeben");
    case Job::dns:
    case Job::quickLook: return tr("Leeren");
    case Job::launchServices: return tr("Reparieren");
    case Job::spotlight: return tr("Neu aufbauen");
    case Job::verifyDisk: return tr("Prüfen");
    }
    return {};
}

QString MaintenanceTexts::purgeableDisabledHint()
{
    return tr("Keine lokalen Schnappschüsse – den übrigen löschbaren Speicher gibt macOS selbst frei.");
}

// No date means the job has no recorded run. The relative text depends on `now`, so it ages only
// when it is built again.
QString MaintenanceTexts::lastRunText(const std::optional<QDateTime> &date, const QDateTime &now, const QLocale &locale)
{
    if (!date)
        return tr("noch nie");
    return tr("zuletzt %1").arg(Format::relativeDate(date, now, locale));
}

// An unknown status gives an empty line, not a label without a value.
QString MaintenanceTexts::spotlightLine(const std::optional<QString> &status)
{
    if (!status)
        return {};
    return tr("Startlaufwerk: %1").arg(DisplayText::oneLine(*status));
}

// Chooses between three notes. A refusal counts only while the helper is not enabled; once it is
// enabled, the text without a password prompt wins even if a refusal is still passed in.
QString MaintenanceTexts::noteText(bool helperEnabled, const std::optional<QString> &helperRefusal)
{
    if (!helperEnabled && helperRefusal)
        return tr("Für jede Aktion fragt macOS nach dem Admin-Passwort. %1 Protokoll: ~/Library/Logs/Quorvel/Wartung.log")
            .arg(*helperRefusal);
    return helperEnabled ? tr("Administratorrechte sind freigegeben – ohne Passwortabfrage. Protokoll: "
                              "~/Library/Logs/Quorvel/Wartung.log")
                         : tr("Für jede Aktion fragt macOS nach dem Admin-Passwort – einmalig freigeben unter "
                              "Einstellungen › Berechtigungen. Protokoll: ~/Library/Logs/Quorvel/Wartung.log");
}

// Each part is raised to zero before adding, so one bad reading cannot eat into the others: 4, -1
// and 1 give 5, not 4. Cached memory is left out because memoryValue() names it separately.
qint64 MaintenanceTexts::usedMemory(const MemoryStats &m)
{
    return std::max<qint64>(0, m.app) + std::max<qint64>(0, m.wired) + std::max<qint64>(0, m.compressed);
}

QString MaintenanceTexts::size(qint64 bytes) { return Format::bytes(std::max<qint64>(0, bytes)); }

QString MaintenanceTexts::pressureLine(const MemoryStats &m)
{
    return tr("Speicherdruck: %1 · %2 von %3 benutzt").arg(m.pressureLabel(), size(usedMemory(m)), size(m.total));
}

QString MaintenanceTexts::memoryValue(const MemoryStats &m)
{
    return tr("%1 benutzt, %2 Zwischenspeicher, %3 frei").arg(size(usedMemory(m)), size(m.cached), size(m.free));
}

// The purgeable part is the difference between the two readings: 60 GB with purgeable space and 50
// GB without give 10 GB. If the first is the smaller one, size() shows zero.
QString MaintenanceTexts::purgeableSize(const DiskStats &d)
{
    return size(d.availableIncludingPurgeable - d.available);
}
