/*
 * Holds the text of the app's help as data and hands it out as one constant list. The first call
 * of topics() runs build(), which assembles the topics from untitled() and titled() sections. One
 * paragraph depends on the build: ownUpdatesParagraph() reads the update settings while the book
 * is made. Two paragraphs are markers instead of text, and whoever shows a section passes each
 * paragraph to kindOf() to tell them apart. Ids, symbol names and markers stay outside tr(), so
 * they are the same in every language.
 */
#include "HelpBook.h"

#include "AppInfo.h"
#include "SelfUpdaterEngine.h"

namespace {

// The missing title reaches QML as an empty string, since HelpViewModel::sections() uses
// value_or(). The id is random at each call, so it must not be stored or compared across starts; a
// topic's id is the lasting key.
HelpBook::Section untitled(QStringList paragraphs) { return {QUuid::createUuid(), std::nullopt, std::move(paragraphs)}; }

// The title must already have been through tr(), because nothing translates it later. An empty
// title would still count as set here, yet HelpViewModel::sections() would pass it on just like a
// missing one.
HelpBook::Section titled(const QString &title, QStringList paragraphs)
{
    return {QUuid::createUuid(), title, std::move(paragraphs)};
}

} // namespace

// Returns a reference to the one book, so pointers into it stay valid while the program runs;
// find() in HelpViewModel.cpp relies on that. The first call must come after the translator is
// installed: without one, tr() returns the German source texts, and those would stay for the whole
// run.
const QList<HelpBook::Topic> &HelpBook::topics()
{
    // A local static is set up when control first gets here, not before main(), when no translator
    // could be in place. Being const, it is not detached by loops over it, so element addresses
    // stay the same.
    static const QList<Topic> book = build();
    return book;
}

// Compares the entire paragraph, spaces included. "§MAIL§" gives mail, while "§MAIL§ " with a
// trailing space, or a sentence containing the marker, falls through to text and would show the
// raw marks. A new marker needs a constant, a Kind, a comparison here and a name in kindName() of
// HelpViewModel.cpp.
HelpBook::Kind HelpBook::kindOf(const QString &paragraph)
{
    if (paragraph == mailMarker)
        return Kind::mail;
    if (paragraph == handbookMarker)
        return Kind::handbook;
    return Kind::text;
}

// Chooses between two texts from the update settings at the moment of the call. build() calls it
// once, so the help keeps that answer; a direct call reads the settings again.
QString HelpBook::ownUpdatesParagraph()
{
    // Without a usable update address this build never looks for itself.
    const SelfUpdate::Settings settings = SelfUpdate::settings();
    // The feed is tested first, so host() is never reached with an empty feed. Both conditions
    // must hold: an address with a reported problem leads to the second text, just as no address
    // does.
    if (settings.feed && !SelfUpdate::settingsProblem(settings))
        return tr("Einmal am Tag sieht Quorvel auf %1 nach einer neuen Version und zeigt dir, was sich geändert hat. "
                  "Alles dazu findest du unter Einstellungen › Über.")
            .arg(settings.feed->host());
    // The host goes in after translation, so translations of both texts must keep %1; without it,
    // arg() leaves the text unchanged and Qt logs a warning. host() gives the bare server name,
    // without scheme or path, which fits into a sentence.
    return tr("In diesem Build ist keine Update-Adresse hinterlegt: Quorvel sucht nicht selbst nach neuen Versionen. "
              "Neue Versionen gibt es auf %1; alles dazu findest du unter Einstellungen › Über.")
        .arg(AppInfo::websiteURL().host());
}

// The order of the appends is the order of the topic list. Each braced topic is id, symbol, title,
// sections; as the first three are all QString, swapped values would still compile. Ids must
// differ, because find() stops at the first match and a second topic with the same id could not be
// shown. Neighbouring string literals join into one source text before tr() sees it: each break
// needs its own space, and a change to one piece alters the key for the whole paragraph, so
// existing translations no longer match.
QList<HelpBook::Topic> HelpBook::build()
{
    QList<Topic> book;

    // Has to stay first if the help is to open on it: HelpViewModel takes the first topic as its
    // initial selection. The promise about preselection under "Der Grundsatz" returns in the next
    // topic, tied to the statuses, so the two must agree.
    book.append({QStringLiteral("start"), QStringLiteral("sparkles"), tr("Erste Schritte"),
                 {untitled({tr("Quorvel schafft Platz, hält deinen Mac in Ordnung, findet Updates für deine Programme und "
                               "entfernt Apps samt ihren Resten. Die fünf Bereiche wählst du links aus."),
                            tr("Das Dashboard zeigt die aktuellen Zahlen jedes Bereichs und darunter, wie viel Platz Quorvel "
                               "auf diesem Mac bisher freigegeben hat.")}),
                  titled(tr("Der Grundsatz"),
                         {tr("Quorvel prüft lieber einmal zu viel als einmal zu wenig. Vorausgewählt ist nur, was "
                             "eindeutig entbehrlich ist. Alles andere bleibt ohne Haken – du entscheidest."),
                          tr("Direkt vor dem Löschen wird jeder Eintrag noch einmal geprüft. Was dann in Benutzung ist "
                             "oder sich verändert hat, bleibt unangetastet.")})}});

    // The three status words are typed into the text, not taken from the code that assigns them,
    // so renaming a status means editing its paragraph too. The last section sorts the kinds of
    // files into those deleted for good and those moved to the trash; a kind that changes its way
    // must change its paragraph.
    book.append({QStringLiteral("bereinigen"), QStringLiteral("wand.and.sparkles"), tr("Bereinigen"),
                 {untitled({tr("„Jetzt prüfen“ durchsucht die eingeschalteten Bereiche. Jeder Eintrag zeigt Ort, Größe "
                               "und einen Status.")}),
                  titled(tr("Die drei Status"),
                         {tr("sicher – kann weg, wird von der App bei Bedarf neu angelegt. Diese Einträge sind "
                             "vorausgewählt."),
                          tr("prüfen – kann weg, muss aber nicht. Quorvel wählt hier nichts vor; sieh dir den Eintrag "
                             "an."),
                          tr("gesperrt – wird gerade benutzt oder gehört zu einem laufenden Programm. Quorvel fasst es "
                             "nicht an.")}),
                  titled(tr("Papierkorb oder endgültig"),
                         {tr("Zwischenspeicher, temporäre Dateien und Protokolle werden endgültig gelöscht – im "
                             "Papierkorb würden sie weiter Platz belegen."),
                          tr("Dokumente, Downloads, Installationsdateien und große Dateien landen im Papierkorb. Solange "
                             "du ihn nicht leerst, lässt sich alles zurückholen."),
                          tr("Welche Bereiche geprüft werden und ab welchem Alter, stellst du unter Einstellungen › "
                             "Bereinigen ein.")})}});

    // The first paragraph names seven jobs in prose, while JobStripIconModel asks
    // MaintenanceCenter::title() for its names. Nothing connects the two, so a job that is added,
    // dropped or renamed needs this sentence edited by hand.
    book.append({QStringLiteral("wartung"), QStringLiteral("wrench.and.screwdriver"), tr("Wartung"),
                 {untitled({tr("Zur Wartung gehören die Aufgaben, die macOS selbst mitbringt: Arbeitsspeicher freigeben, "
                               "löschbaren Speicher freigeben, DNS-Cache leeren, Spotlight neu aufbauen, Vorschaubilder "
                               "erneuern, das Menü „Öffnen mit“ reparieren und das Startlaufwerk prüfen."),
                            tr("Jede Aufgabe lässt sich einzeln starten, oder alle nacheinander mit einem Klick."),
                            tr("Die Prüfung des Startlaufwerks liest nur – sie verändert nichts."),
                            tr("Einige Aufgaben brauchen Administratorrechte. Ist der Hilfsdienst freigegeben, laufen "
                               "sie ohne Passwortabfrage – sonst fragt macOS wie gewohnt nach.")})}});

    // The 24 hours for going back are part of the source text, not read from a constant. A
    // different period has to be changed here and in the translations. The quoted label „Gerade
    // aktualisiert“ likewise has to match what the reader sees.
    book.append({QStringLiteral("updates"), QStringLiteral("arrow.triangle.2.circlepath"), tr("Updates"),
                 {untitled({tr("Quorvel sucht neue Versionen deiner installierten Programme im App Store, bei den "
                               "Update-Servern der Hersteller und in der Homebrew-Datenbank."),
                            tr("Gefragt werden dieselben Stellen, die die Programme auch selbst fragen. Beta- und "
                               "Testversionen werden nie angeboten.")}),
                  titled(tr("Vor jeder Installation wird gesichert"),
                         {tr("Bevor die neue Version an ihren Platz kommt, legt Quorvel die bisherige beiseite. Geht "
                             "etwas schief, kommt die alte Version von selbst zurück."),
                          tr("Unter „Gerade aktualisiert“ kannst du 24 Stunden lang von Hand zur vorherigen Version "
                             "zurückkehren."),
                          tr("Programme, die Setapp, Adobe Creative Cloud oder die JetBrains Toolbox verwalten, "
                             "aktualisiert Quorvel nicht selbst, sondern öffnet ihren Manager – daran vorbei zu "
                             "arbeiten, würde mehr kaputt machen als helfen.")})}});

    // The last paragraph offers undo only for removals through the trash, not for immediate
    // deletion. Keep that condition when rewording, or readers would count on getting back files
    // that are gone.
    book.append({QStringLiteral("deinstallieren"), QStringLiteral("trash"), tr("Deinstallieren"),
                 {untitled({tr("Wähle links ein Programm, und Quorvel zeigt rechts alles, was dazugehört: "
                               "Einstellungen, Caches, Container, Protokolle und weitere Reste, die der Papierkorb "
                               "übersehen würde."),
                            tr("Einträge, bei denen die Zuordnung nicht eindeutig ist, sind als „vermutlich“ "
                               "gekennzeichnet und nie vorausgewählt."),
                            tr("Entfernt wird erst, wenn das Programm wirklich beendet ist."),
                            tr("Unter Einstellungen › Deinstallieren legst du fest, ob alles in den Papierkorb wandert "
                               "oder sofort endgültig gelöscht wird. Über den Papierkorb lässt sich eine Entfernung "
                               "rückgängig machen.")})}});

    // The longest topic: an introduction and six titled sections. Its numbers are plain text:
    // ports 3000, 5173, 8080 and 8000, ten minutes for helpers, three seconds to quit. The text
    // calls the ports and the minutes adjustable, so it gives the defaults and not the reader's
    // own values; whoever changes a default must edit it here. The log path and the folder names
    // also sit inside tr(), so translations must repeat them unaltered.
    book.append(
        {QStringLiteral("mavrix"), QStringLiteral("chevron.left.forwardslash.chevron.right"), tr("Mavrix"),
         {untitled({tr("Die Erweiterung für alle, die tiefer einsteigen: Mavrix räumt dort auf, wo es von Hand mühsam "
                       "ist – Caches von Browsern und KI-Werkzeugen, erzeugte Ordner in Projekten, belegte Ports und "
                       "hängende Hilfsprogramme."),
                    tr("Jeder Durchgang spart Zeit, und du siehst vorher, was passieren würde. Nichts davon startet "
                       "ohne deine Zustimmung.")}),
          titled(tr("So läuft ein Werkzeug ab"),
                 {tr("Jedes Werkzeug beginnt mit dem Schritt „Scannen“: Er misst nur und löscht nichts. Danach zeigt "
                     "eine Karte, was gefunden wurde, und fragt einmal, ob es weitergehen soll."),
                  tr("Erst nach deinem Ja wird gearbeitet. Die Karte bleibt stehen, bis du „Fertig“ drückst – du "
                     "siehst das Ergebnis in Ruhe."),
                  tr("Jeder Schritt wird abgehakt, auch wenn es nichts zu tun gab: Ein gefüllter Haken heißt "
                     "erledigt, ein offener Haken heißt angesehen, aber nichts zu tun, ein Strich heißt nicht "
                     "ausgeführt."),
                  tr("Mit dem Trockenlauf (Einstellungen › Mavrix) misst jedes Werkzeug und zeigt, was es tun würde. "
                     "Dann wird nichts gefragt und nichts gelöscht.")}),
          titled(tr("Die Werkzeuge"),
                 {tr("Frisch starten: Browser-Caches, Caches der KI-Werkzeuge und der DNS-Cache in einem Rutsch. Es "
                     "ist ein Profil, das du ändern kannst, und du kannst weitere Profile anlegen."),
                  tr("KI-Werkzeuge: leert die Caches von Claude Code, Claude, Cursor, Windsurf, Visual Studio Code "
                     "und Zed. Einstellungen, Verläufe und Projekte bleiben."),
                  tr("Browser: leert die Caches aller installierten Browser, für jedes Profil. Laufende Browser geben "
                     "ihren Cache nicht frei – deshalb fragt Quorvel, ob sie vorher höflich beendet werden sollen, "
                     "wie mit ⌘Q."),
                  tr("Ports: zeigt, welches Programm auf einem beobachteten Port lauscht (vorgegeben: 3000, 5173, "
                     "8080 und 8000), und beendet es auf Wunsch. Beendet wird nur ein Programm, das dir gehört."),
                  tr("Helfer: findet Hilfsprogramme ohne Fenster, die länger als zehn Minuten laufen (Node, Python, "
                     "Language Server, Playwright), und beendet sie auf Wunsch. Die Minuten sind eine "
                     "Einstellung."),
                  tr("Projekt aufräumen: Du wählst einen Projektordner und siehst die erzeugten Ordner darin "
                     "(node_modules, target, dist, Pods, DerivedData). Der Quelltext bleibt, und jeder dieser Ordner "
                     "lässt sich mit einem Befehl neu erzeugen."),
                  tr("Lokale Sprachmodelle: Modelle von Ollama, LM Studio und Hugging Face stehen unter "
                     "„Bereinigen“, jedes mit seiner Größe, und werden nur dort entfernt.")}),
          titled(tr("Im Menüleistenfenster"),
                 {tr("Die Werkzeuge liegen als Kacheln im Fenster des Menüleistensymbols – das Hauptfenster muss "
                     "dafür nicht offen sein. Ein Durchgang erscheint an der Stelle der Kacheln, ohne Wechsel "
                     "zwischen Fenstern und Mitteilungen."),
                  tr("Welche Kacheln dort liegen und in welcher Reihenfolge, bestimmst du selbst. Das runde "
                     "Zahnrad neben „Mavrix“ führt direkt zu den Einstellungen, und während du dort änderst, öffnet "
                     "sich das Fenster und zeigt, was wo liegt."),
                  tr("Jede Kachel kann ein Tastenkürzel bekommen. Es wirkt systemweit und braucht mindestens eine "
                     "Sondertaste (⌘, ⌥, ⌃ oder ⇧); das Werkzeug fragt trotzdem wie immer nach.")}),
          titled(tr("Bereiche beim Bereinigen"),
                 {tr("Einige Bereiche beim Bereinigen gehören ebenfalls zur Erweiterung – Entwicklerdaten (Xcode), "
                     "Browser-Caches, KI-Werkzeuge und lokale Modelle. Sie stehen dort als eigener Block unter den "
                     "anderen."),
                  tr("Diese Bereiche lassen sich wie alle anderen ein- und ausschalten; vorausgewählt wird nur, was "
                     "sich gefahrlos neu anlegen lässt.")}),
          titled(tr("Selbst bestimmen"),
                 {tr("Unter Einstellungen › Mavrix steht für jedes Ziel, an welchen Orten Quorvel nachsieht – und "
                     "jedes lässt sich einzeln abschalten."),
                  tr("Eigene Ordner kannst du hinzufügen; „KI-Werkzeuge“ leert sie dann mit. Standardordner wie "
                     "Dokumente oder Schreibtisch nimmt Quorvel nicht an, ebenso wenig Ordner, in denen Zugangsdaten "
                     "liegen könnten."),
                  tr("Einstellen lassen sich auch die beobachteten Ports, ab wann ein Hilfsprogramm als hängend gilt, "
                     "die Profile, die Kacheln und die Tastenkürzel. Das Protokoll liegt in "
                     "~/Library/Logs/Quorvel/Mavrix.log und bleibt auf deinem Mac. Es hält fest, was jedes Werkzeug "
                     "gefragt und getan hat – mit den Namen der Programme, die beendet werden sollten, und beim "
                     "Projekt-Aufräumen mit den Pfaden der Ordner, die gelöscht werden sollten.")}),
          titled(tr("Was nie angefasst wird"),
                 {tr("Anmeldungen, Passwörter, Cookies, Verläufe und Lesezeichen der Browser bleiben unberührt – "
                     "geleert werden nur Zwischenspeicher."),
                  tr("Zugangsdaten von Entwicklerwerkzeugen, der Schlüsselbund und dein Quelltext werden nicht "
                     "angefasst."),
                  tr("Browser beendet Quorvel nur höflich, wie mit ⌘Q, und lässt ihnen Zeit zum Aufräumen; ein "
                     "Browser, der weiterläuft, wird nicht gezwungen. Programme auf Ports und hängende Helfer "
                     "bekommen zuerst dieselbe höfliche Bitte und drei Sekunden Zeit. Laufen sie danach noch, werden "
                     "sie hart beendet – aber nur, solange sie dir gehören und noch dasselbe Programm sind wie beim "
                     "Scannen.")})}});

    // Starts straight with a titled section; neither Topic nor HelpViewModel::sections() requires
    // an introduction. The helper's paragraphs make firm statements about what it accepts and
    // runs, so a new kind of request to it has to be checked against them.
    book.append({QStringLiteral("berechtigungen"), QStringLiteral("hand.raised"), tr("Berechtigungen"),
                 {titled(tr("Festplattenvollzugriff"),
                         {tr("Ohne ihn kann Quorvel den Papierkorb, die Caches mancher Programme und weitere "
                             "geschützte Orte nicht prüfen. Du schaltest ihn unter Systemeinstellungen › Datenschutz "
                             "& Sicherheit ein – Quorvel steht dort schon in der Liste.")}),
                  titled(tr("Hilfsdienst"),
                         {tr("Einmalig freigegeben, erledigt er die Schritte, die Administratorrechte brauchen – ohne "
                             "dass du jedes Mal dein Passwort eingibst."),
                          tr("Er führt nur feste Schritte aus, prüft jeden Pfad selbst noch einmal und nimmt Aufträge "
                             "nur von der signierten App an. Einen Befehl, der beliebige Anweisungen ausführt, gibt "
                             "es nicht.")}),
                  titled(tr("Bedienungshilfen"),
                         {tr("Nur nötig, damit „In der App aktualisieren“ den Menüpunkt „Nach Updates suchen“ im "
                             "anderen Programm direkt öffnen kann.")})}});

    // The first paragraph arrives from ownUpdatesParagraph() translated and with its host filled
    // in, so it is not wrapped in tr() again. Statements that hold only with an update address
    // belong in that function, since the other paragraphs appear in each build.
    book.append({QStringLiteral("quorvel-updates"), QStringLiteral("arrow.down.circle"), tr("Quorvel aktuell halten"),
                 {untitled({ownUpdatesParagraph(),
                            tr("Jede Version ist von PELKAM signiert. Quorvel installiert nur, was diese Prüfung "
                               "besteht."),
                            tr("Mit „Beta-Versionen erhalten“ bekommst du neue Fassungen früher. Sie können mehr "
                               "Fehler enthalten – dafür ist die Beta da."),
                            tr("Deine Version steht unten links im Fenster und unter Einstellungen › Über. Nenne sie "
                               "bitte, wenn du uns schreibst.")})}});

    // The second paragraph names exactly two reasons for outside connections: the app's own new
    // version and updates for installed programs. A feature that contacts a server for another
    // reason has to change this text as well.
    book.append({QStringLiteral("daten"), QStringLiteral("shield"), tr("Deine Daten"),
                 {untitled({tr("Deine Dateien, Dateinamen und deine Nutzung verlassen diesen Mac nicht. Es gibt kein "
                               "Tracking und keine Werbung."),
                            tr("Nach außen verbindet sich Quorvel nur, um nach einer neuen Version von sich selbst zu "
                               "sehen und um nach Updates deiner Programme zu fragen."),
                            tr("Einzelheiten stehen in der Datenschutzerklärung, die du unter Einstellungen › Über "
                               "erreichst.")})}});

    // The marker comes last so that the control follows the text introducing it. It is passed
    // without tr(): a translated marker would no longer equal handbookMarker, and kindOf() would
    // take it for text.
    book.append({QStringLiteral("handbuch"), QStringLiteral("book"), tr("Prozess-Handbuch"),
                 {untitled({tr("Das Prozess-Handbuch erklärt Schritt für Schritt, wie jeder Vorgang in Quorvel "
                               "abläuft: was ihn startet, was geprüft wird, was sich ändert, was nie angefasst wird und "
                               "was im Protokoll landet."),
                            tr("Es nennt die Wartungsbefehle, die Ordner jedes Bereichs, die Prüfungen vor dem "
                               "Löschen, die Sicherung bei Updates, die Netzwerkverbindungen und die Dateien, die "
                               "Quorvel selbst anlegt – dazu Befehle, mit denen du alles selbst nachprüfen kannst."),
                            tr("Es öffnet sich in deinem Browser und lädt nichts aus dem Netz nach."),
                            handbookMarker})}});

    // The script's name, its folder and the --dry-run option are part of the translated text.
    // Renaming or moving the script means editing them here and in the translations, because
    // readers whose app no longer starts depend on this paragraph.
    book.append({QStringLiteral("entfernen"), QStringLiteral("xmark.bin"), tr("Quorvel entfernen"),
                 {untitled({tr("Du startest das Entfernen unter Einstellungen › Über mit „Entfernen …“. Vorher "
                               "zeigt Quorvel genau, was es mitnimmt: sich selbst, die Einstellungen, Sicherungen, "
                               "Protokolle, die Statistik, den Hilfsdienst und die Berechtigungen."),
                            tr("Startet Quorvel nicht mehr, tut das Skript „uninstall_quorvel.sh“ in "
                               "Quorvel.app/Contents/Resources dasselbe; mit --dry-run zeigt es vorher nur, was es "
                               "mitnehmen würde.")})}});

    // The mail marker stands in the middle on purpose of the wording: „Dorthin“ in the first
    // paragraph points at the control that follows, and the third says what to include. The list
    // of trademarks is kept by hand, so a mark newly mentioned in the help does not appear in it
    // by itself.
    book.append({QStringLiteral("hilfe"), QStringLiteral("envelope"), tr("Noch Fragen?"),
                 {untitled({tr("Schreib uns: Dorthin gehen alle Fragen, Fehlerberichte und Rückmeldungen zu Quorvel."),
                            mailMarker,
                            tr("Hilfreich sind: dein Mac-Modell, die macOS-Version, die Version von Quorvel und was du "
                               "gerade gemacht hast, als es hakte.")}),
                  titled(tr("Marken"),
                         {tr("Quorvel ist ein unabhängiges Produkt von PELKAM und steht in keiner Verbindung zu Apple "
                             "Inc. Apple prüft, unterstützt und empfiehlt es nicht."),
                          tr("Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, "
                             "iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad und Siri sind Marken von Apple "
                             "Inc., eingetragen in den USA und weiteren Ländern und Regionen. Sie werden nur genannt, "
                             "um zu beschreiben, womit Quorvel arbeitet.")})}});

    return book;
}
