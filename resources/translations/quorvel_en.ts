<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AppInfo</name>
    <message>
        <location filename="../../foundation/AppInfo.cpp" line="+114"/>
        <source>%1 (Build %2)</source>
        <translation>%1 (Build %2)</translation>
    </message>
    <message>
        <location line="+118"/>
        <source>Build %1</source>
        <translation>Build %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Entwickelt von </source>
        <translation>Developed by </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Impressum</source>
        <translation>Legal Notice</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Datenschutz</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nutzungsbedingungen</source>
        <translation>Terms of Use</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel ist ein unabhängiges Produkt von Pelkam und steht in keiner Verbindung zu Apple Inc. Apple hat es weder geprüft noch unterstützt oder empfiehlt es.</source>
        <translation>Quorvel is an independent product by Pelkam and is not affiliated with Apple Inc. Apple has not reviewed, supported, or endorsed it.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad und Siri sind Marken von Apple Inc., eingetragen in den USA und weiteren Ländern und Regionen. Sie werden nur genannt, um zu beschreiben, womit das Produkt zusammenarbeitet.</source>
        <translation>Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad, and Siri are trademarks of Apple Inc., registered in the U.S. and other countries and regions. They are named only to describe what the product works with.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>

Schrift: Quicksand von The Quicksand Project Authors, lizenziert unter der SIL Open Font License 1.1.</source>
        <translation>

Typeface: Quicksand by The Quicksand Project Authors, licensed under the SIL Open Font License 1.1.</translation>
    </message>
</context>
<context>
    <name>FdWalk</name>
    <message>
        <location filename="../../platform/core/FdFileData.cpp" line="+50"/>
        <source>Zu wenig freier Speicher auf dem Ziellaufwerk</source>
        <translation>Not enough free space on the target drive</translation>
    </message>
    <message>
        <location filename="../../platform/core/FdWalk.cpp" line="+52"/>
        <source>%1: wurde während der Arbeit verändert</source>
        <translation>%1: was changed while being worked on</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1: für den Benutzer nicht lesbar</source>
        <translation>%1: not readable for the user</translation>
    </message>
    <message>
        <location filename="../../platform/core/FdWalkDetail.cpp" line="+27"/>
        <source>%1: zu tief verschachtelte Ordner</source>
        <translation>%1: folders nested too deeply</translation>
    </message>
</context>
<context>
    <name>FloatingNotice</name>
    <message>
        <location filename="../../ui-kit/FloatingNotice.cpp" line="+317"/>
        <source>So sieht eine Meldung aus</source>
        <translation>This is what a notice looks like</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hier erscheinen Hinweise beim Beenden mit ⌘Q und nach der Update-Suche über die Menüleiste.</source>
        <translation>Notices appear here when you quit with ⌘Q and after checking for updates from the menu bar.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alles klar</source>
        <translation>Got It</translation>
    </message>
</context>
<context>
    <name>Format</name>
    <message>
        <location filename="../../ui-kit/Format.cpp" line="+118"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>gerade eben</source>
        <translation>just now</translation>
    </message>
</context>
<context>
    <name>FreezeNoticeView</name>
    <message>
        <location filename="../../ui-kit/qml/FreezeNoticeView.qml" line="+12"/>
        <source>Laufwerksprüfung startet gleich</source>
        <translation>Disk check starting soon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laufwerk wird geprüft – bitte kurz warten</source>
        <translation>Checking the disk—please wait a moment</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mauszeiger und Fenster können dabei für einige Sekunden stocken. Das ist normal – macOS hält das Laufwerk für die Prüfung kurz an. Der Mac reagiert danach von selbst wieder; es wird nichts verändert.</source>
        <translation>The pointer and windows may freeze for a few seconds. That’s normal—macOS briefly holds the disk for the check. Your Mac will respond again on its own; nothing is changed.</translation>
    </message>
</context>
<context>
    <name>HelperMessage</name>
    <message>
        <location filename="../../foundation/HelperMessage.cpp" line="+11"/>
        <source>Auftrag nicht lesbar</source>
        <translation>Request unreadable</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)</source>
        <translation>Not run (previous step failed)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Besitzer/Rechte nur für Papierkorb-Ordner</source>
        <translation>Owner/permissions only for Trash folders</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Besitzer nur der Benutzer selbst</source>
        <translation>Owner can only be the user</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rechte nicht erlaubt</source>
        <translation>Permissions not allowed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dort liegt eine Datei</source>
        <translation>A file is in the way</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ziel existiert bereits</source>
        <translation>Destination already exists</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quelle fehlt</source>
        <translation>Source missing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ordner ist nicht leer</source>
        <translation>Folder not empty</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Systembereich</source>
        <translation>System area</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sammelordner</source>
        <translation>Shared parent folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Persönliche Daten</source>
        <translation>Personal data</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auf anderen Laufwerken nur Programme</source>
        <translation>Only apps on other drives</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Außerhalb der erlaubten Bereiche</source>
        <translation>Outside the allowed areas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quelle gehört nicht dem Benutzer</source>
        <translation>Source not owned by the user</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quelle ist eine Verknüpfung</source>
        <translation>Source is a link</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Besitzer nur Benutzer oder System</source>
        <translation>Owner can only be the user or the system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gruppe nicht erlaubt</source>
        <translation>Group not allowed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kein Hintergrunddienst einer App</source>
        <translation>Not an app’s background service</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unbekannter Bereich</source>
        <translation>Unknown domain</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ungültige Paketkennung</source>
        <translation>Invalid package identifier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ordner für Hintergrunddienste</source>
        <translation>Folder of background services</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quelle gehört nicht dem System</source>
        <translation>Source not owned by the system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Papierkorb aller Benutzer</source>
        <translation>Trash of all users</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Objekt gehört nicht dem Benutzer</source>
        <translation>Item not owned by the user</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pfad enthält eine Verknüpfung</source>
        <translation>Path contains a link</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hintergrunddienst gehört nicht dem System</source>
        <translation>Background service not owned by the system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pfad zu lang</source>
        <translation>Path too long</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zu wenig freier Speicher auf dem Ziellaufwerk</source>
        <translation>Not enough free space on the target drive</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1: für den Benutzer nicht lesbar</source>
        <translation>%1: not readable for the user</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: zu tief verschachtelte Ordner</source>
        <translation>%1: folders nested too deeply</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: wurde während der Arbeit verändert</source>
        <translation>%1: was changed while being worked on</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Führt an einen geschützten Ort (%1)</source>
        <translation>Leads to a protected location (%1)</translation>
    </message>
</context>
<context>
    <name>InfoAccordion</name>
    <message>
        <location filename="../../ui-kit/qml/InfoAccordion.qml" line="+38"/>
        <source>aufgeklappt</source>
        <translation>expanded</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>zugeklappt</source>
        <translation>collapsed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt oder verbirgt die Erklärung</source>
        <translation>Shows or hides the explanation</translation>
    </message>
</context>
<context>
    <name>LoginItem</name>
    <message>
        <location filename="../../platform/LoginItem.cpp" line="+22"/>
        <source>Das hat nicht geklappt: %1. Tipp: Quorvel zuerst in den Programme-Ordner legen.</source>
        <translation>That didn’t work: %1. Tip: Move Quorvel to the Applications folder first.</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Das Programm wurde nicht gefunden</source>
        <translation>The app wasn’t found</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ungültiger Programmpfad</source>
        <translation>Invalid app path</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Ordner für Anmeldeobjekte kann nicht angelegt werden</source>
        <translation>The login items folder can’t be created</translation>
    </message>
</context>
<context>
    <name>MailLink</name>
    <message>
        <location filename="../../ui-kit/MailLink.cpp" line="+61"/>
        <source>E-Mail an %1</source>
        <translation>Email %1</translation>
    </message>
</context>
<context>
    <name>MavrixMark</name>
    <message>
        <location filename="../../ui-kit/qml/MavrixMark.qml" line="+12"/>
        <source>Mav</source>
        <translation>Mav</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>rix</source>
        <translation>rix</translation>
    </message>
</context>
<context>
    <name>MavrixPill</name>
    <message>
        <location filename="../../ui-kit/qml/MavrixPill.qml" line="+24"/>
        <source>Mavrix – das Extra für alle, die tiefer einsteigen.</source>
        <translation>Mavrix—the extra for everyone who digs deeper.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffnet die Mavrix-Seite im Hauptfenster</source>
        <translation>Opens the Mavrix page in the main window</translation>
    </message>
</context>
<context>
    <name>PowerSwitch</name>
    <message>
        <location filename="../../ui-kit/qml/PowerSwitch.qml" line="+22"/>
        <source>an</source>
        <translation>on</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>aus</source>
        <translation>off</translation>
    </message>
</context>
<context>
    <name>Prefs</name>
    <message>
        <location filename="../../foundation/Preferences.cpp" line="+30"/>
        <source>Automatisch</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hell</source>
        <translation>Light</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Dynamisch</source>
        <translation>Dynamic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gemütlich</source>
        <translation>Comfortable</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kompakt</source>
        <translation>Compact</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Das Fenster passt sich den angezeigten Texten an und zeigt alles vollständig.</source>
        <translation>The window adapts to the texts shown and displays everything in full.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Feste, großzügige Größe – Namen und Pfade sind gut lesbar.</source>
        <translation>Fixed, roomy size—names and paths are easy to read.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Feste, kleine Größe mit engeren Abständen – nimmt wenig Platz ein.</source>
        <translation>Fixed, small size with tighter spacing—takes up little room.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Oben links</source>
        <translation>Top Left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oben mittig</source>
        <translation>Top Center</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Oben rechts</source>
        <translation>Top Right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unten links</source>
        <translation>Bottom Left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unten mittig</source>
        <translation>Bottom Center</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unten rechts</source>
        <translation>Bottom Right</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Vorgabe</source>
        <translation>Default</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>wie die Mitteilungen von macOS</source>
        <translation>like macOS notifications</translation>
    </message>
</context>
<context>
    <name>Privileged</name>
    <message>
        <location filename="../../foundation/Privileged.cpp" line="+30"/>
        <source>Der Vorgang mit Administratorrechten ist fehlgeschlagen.</source>
        <translation>The operation with administrator privileges failed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abgebrochen – kein Admin-Passwort eingegeben.</source>
        <translation>Canceled—no administrator password entered.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Keine Antwort vom Hilfsdienst – unklar, ob dieser Schritt ausgeführt wurde.</source>
        <translation>No response from the helper—it’s unclear whether this step was carried out.</translation>
    </message>
    <message>
        <location line="+255"/>
        <source>Künftig ohne Passwort-Abfrage?</source>
        <translation>Skip the password prompt from now on?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>macOS fragt für diesen Schritt nach dem Admin-Passwort. Einmal freigegeben, erledigt ein kleiner, geprüfter Hilfsdienst von Quorvel solche Schritte künftig ohne Abfrage – das Passwort wird nie gespeichert.</source>
        <translation>macOS asks for the administrator password for this step. Once approved, a small, verified Quorvel helper takes care of such steps without asking—the password is never stored.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Dieser Schritt läuft noch mit Passwort.</source>
        <translation>This step still runs with the password.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einmal freigeben</source>
        <translation>Approve Helper</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht mehr fragen</source>
        <translation>Don’t Ask Again</translation>
    </message>
</context>
<context>
    <name>SafetyPolicy</name>
    <message>
        <location filename="../../foundation/SafetyPolicy.cpp" line="+83"/>
        <location line="+67"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="-63"/>
        <source>Systembereich</source>
        <translation>System area</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+58"/>
        <location line="+11"/>
        <location line="+12"/>
        <source>Außerhalb der erlaubten Bereiche</source>
        <translation>Outside the allowed areas</translation>
    </message>
    <message>
        <location line="-73"/>
        <location line="+5"/>
        <source>Sammelordner</source>
        <translation>Shared parent folder</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Geschützter Library-Ordner</source>
        <translation>Protected Library folder</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Auf anderen Volumes nur Programme</source>
        <translation>Only apps on other volumes</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Gehört zu macOS</source>
        <translation>Part of macOS</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Führt an einen geschützten Ort (%1)</source>
        <translation>Leads to a protected location (%1)</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Schreibgeschütztes Volume</source>
        <translation>Read-only volume</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Kein vom Nutzer installiertes Programm</source>
        <translation>Not an app the user installed</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Beleg von Apple</source>
        <translation>Apple receipt</translation>
    </message>
</context>
<context>
    <name>SavingsCenter</name>
    <message>
        <location filename="../../foundation/SavingsCenter.cpp" line="+145"/>
        <source>Bereinigen</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Löschbarer Speicher</source>
        <translation>Purgeable Space</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deinstallieren</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <location line="+200"/>
        <source>Frühere Vorgänge</source>
        <translation>Earlier activity</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Bereinigung</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>%1 zurückgelegt</source>
        <translation>%1 put back</translation>
    </message>
    <message>
        <location line="+99"/>
        <source>Spielfilm in HD</source>
        <translation>HD movie</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Spielfilme in HD</source>
        <translation>HD movies</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Foto</source>
        <translation>photo</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fotos</source>
        <translation>photos</translation>
    </message>
</context>
<context>
    <name>ServiceRegistration</name>
    <message>
        <location filename="../../platform/ServiceRegistration.cpp" line="+26"/>
        <source>systemctl hat nicht rechtzeitig geantwortet.</source>
        <translation>systemctl did not answer in time.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>systemctl wurde nicht gefunden.</source>
        <translation>systemctl was not found.</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <location filename="../../foundation/Shell.cpp" line="+105"/>
        <source>Das Programm %1 wurde nicht gefunden.</source>
        <translation>The tool %1 wasn’t found.</translation>
    </message>
    <message>
        <location line="+158"/>
        <source>Zeitüberschreitung</source>
        <translation>Timed out</translation>
    </message>
</context>
<context>
    <name>SystemInfo</name>
    <message>
        <location filename="../../foundation/SystemInfo.cpp" line="+69"/>
        <source>Apple-Chip</source>
        <translation>Apple silicon</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Intel-Prozessor</source>
        <translation>Intel processor</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Das Update enthält nur Intel-Code, die bisherige Version lief direkt auf dem Apple-Chip – das wäre ein Rückschritt.</source>
        <translation>The update contains only Intel code, but the current version runs natively on Apple silicon—that would be a step back.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Das Update braucht Rosetta, das auf diesem Mac nicht installiert ist.</source>
        <translation>The update needs Rosetta, which isn’t installed on this Mac.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Update enthält keinen Code für diesen Mac (%1).</source>
        <translation>The update contains no code for this Mac (%1).</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <location filename="../../foundation/Trash.cpp" line="+118"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+33"/>
        <location line="+11"/>
        <source>„%1“ ist nicht mehr vorhanden – nichts wurde verschoben.</source>
        <translation>“%1” no longer exists—nothing was moved.</translation>
    </message>
    <message>
        <location line="-40"/>
        <location line="+28"/>
        <source>„%1“ wurde inzwischen ersetzt – nichts wurde verschoben.</source>
        <translation>“%1” was replaced in the meantime—nothing was moved.</translation>
    </message>
    <message>
        <location line="-22"/>
        <source>„%1“ enthält den Papierkorb selbst – nichts wurde verschoben.</source>
        <translation>“%1” contains the Trash itself—nothing was moved.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Der Papierkorb „%1“ lässt sich nicht anlegen.</source>
        <translation>The Trash “%1” can’t be created.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>„%1“ liegt nicht auf dem Laufwerk seines Papierkorbs – nichts wurde verschoben.</source>
        <translation>“%1” isn’t on the same drive as its Trash—nothing was moved.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>„%1“ ließ sich nicht in den Papierkorb legen: %2</source>
        <translation>“%1” couldn’t be moved to the Trash: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Im Papierkorb ist kein freier Name für „%1“ zu finden.</source>
        <translation>There’s no free name for “%1” in the Trash.</translation>
    </message>
</context>
</TS>
