<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AboutWindow</name>
    <message>
        <location filename="../../app/qml/AboutWindow.qml" line="+15"/>
        <source>Über Quorvel</source>
        <translation>About Quorvel</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Version %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
</context>
<context>
    <name>AdminPrompt</name>
    <message>
        <location filename="../../platform/AdminPrompt.cpp" line="+66"/>
        <source>… und %1 weitere</source>
        <translation>… and %1 more</translation>
    </message>
</context>
<context>
    <name>AppDetailTexts</name>
    <message>
        <location filename="../../screens/uninstall/AppDetailTexts.cpp" line="+64"/>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Bundle-ID: %1 – die eindeutige Kennung der App, über die Quorvel zugehörige Dateien findet.</source>
        <translation>Bundle ID: %1—the app&apos;s unique identifier, which Quorvel uses to find its files.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>von Apple</source>
        <translation>by Apple</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>App von Apple, die nicht zu macOS gehört (z. B. Pages, iMovie, Xcode). Sie lässt sich gefahrlos entfernen und über den App Store wieder laden.</source>
        <translation>An Apple app that is not part of macOS (e.g. Pages, iMovie, Xcode). It can be removed safely and downloaded again from the App Store.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zuletzt benutzt: %1</source>
        <translation>Last used: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Wann die App zuletzt geöffnet wurde, laut Spotlight.</source>
        <translation>When the app was last opened, according to Spotlight.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>macOS hat nicht festgehalten, wann die App zuletzt geöffnet wurde – etwa weil sie nie gestartet wurde oder Spotlight ausgeschaltet ist.</source>
        <translation>macOS has not recorded when the app was last opened—perhaps it was never started or Spotlight is turned off.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Zugehörige Dateien werden gesucht …</source>
        <translation>Looking for related files …</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Wird gelöscht …</source>
        <translation>Deleting …</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wird in den Papierkorb gelegt …</source>
        <translation>Moving to the Trash …</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wird aus dem Papierkorb zurückgelegt …</source>
        <translation>Putting back from the Trash …</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ wird beendet …</source>
        <translation>Quitting “%1”…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>„%1“ deinstallieren?</source>
        <translation>Uninstall “%1”?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Daten von „%1“ entfernen?</source>
        <translation>Remove data of “%1”?</translation>
    </message>
    <message numerus="yes">
        <location line="+8"/>
        <source>%n Einträge (%1) werden endgültig gelöscht. Das lässt sich nicht rückgängig machen.</source>
        <translation>
            <numerusform>%n item (%1) will be deleted permanently. This cannot be undone.</numerusform>
            <numerusform>%n items (%1) will be deleted permanently. This cannot be undone.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n Einträge (%1) werden in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst du alles wiederherstellen.</source>
        <translation>
            <numerusform>%n item (%1) will be moved to the Trash. As long as you do not empty it, you can restore everything.</numerusform>
            <numerusform>%n items (%1) will be moved to the Trash. As long as you do not empty it, you can restore everything.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+7"/>
        <source>%n Installationsbelege werden ausgetragen, das lässt sich nicht rückgängig machen (das Programm funktioniert trotzdem).</source>
        <translation>
            <numerusform>%n installer receipt will be forgotten; this cannot be undone (the app still works).</numerusform>
            <numerusform>%n installer receipts will be forgotten; this cannot be undone (the app still works).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+76"/>
        <source>%n brauchen dein Admin-Passwort</source>
        <translation>
            <numerusform>%n needs your admin password</numerusform>
            <numerusform>%n need your admin password</numerusform>
        </translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nichts entfernt</source>
        <translation>Nothing removed</translation>
    </message>
    <message numerus="yes">
        <location line="+21"/>
        <source>%1 %n Einträge endgültig gelöscht, %2 frei.</source>
        <translation>
            <numerusform>%1 %n item deleted permanently, %2 freed.</numerusform>
            <numerusform>%1 %n items deleted permanently, %2 freed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>%1 %n Einträge liegen im Papierkorb (%2). Der Platz wird frei, sobald du ihn leerst.</source>
        <translation>
            <numerusform>%1 %n item is in the Trash (%2). The space becomes free once you empty it.</numerusform>
            <numerusform>%1 %n items are in the Trash (%2). The space becomes free once you empty it.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+29"/>
        <source>%n Einträge von „%1“ liegen wieder an ihrem alten Platz.</source>
        <translation>
            <numerusform>%n item of “%1” is back in its old place.</numerusform>
            <numerusform>%n items of “%1” are back in their old place.</numerusform>
        </translation>
    </message>
    <message>
        <location line="-126"/>
        <source>Endgültig löschen</source>
        <translation>Delete Permanently</translation>
    </message>
    <message numerus="yes">
        <location line="-12"/>
        <source>Achtung: %n ausgewählte Einträge sind nur „vermutlich“ zugehörig – der Name passt, eine eindeutige Zuordnung gibt es nicht. Du hast sie selbst ausgewählt; ob sie wirklich zu „%1“ gehören, liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen oder abwählen.</source>
        <translation>
            <numerusform>Caution: %n selected item is only “likely” to belong to the app—the name matches, but there is no clear link. You selected it yourself; whether it really belongs to “%1” is your responsibility. If in doubt, check it first with “Show Folder” or deselect it.</numerusform>
            <numerusform>Caution: %n selected items are only “likely” to belong to the app—the name matches, but there is no clear link. You selected them yourself; whether they really belong to “%1” is your responsibility. If in doubt, check them first with “Show Folder” or deselect them.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+12"/>
        <source>In den Papierkorb legen</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ ist noch geöffnet</source>
        <translation>“%1” is still open</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Damit alle Dateien vollständig entfernt werden können, muss die App vorher beendet werden. Hat sie ungesicherte Änderungen, fragt sie selbst nach dem Sichern.</source>
        <translation>The app must be quit first so that all its files can be removed completely. If it has unsaved changes, it will ask you to save them.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Beenden und fortfahren</source>
        <translation>Quit and Continue</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ ließ sich nicht beenden</source>
        <translation>“%1” could not be quit</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Es wurde nichts entfernt. Bitte die App selbst schließen (evtl. fragt sie nach dem Sichern) und erneut versuchen.</source>
        <translation>Nothing was removed. Please quit the app yourself (it may ask you to save) and try again.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>„%1“ deinstalliert</source>
        <translation>“%1” uninstalled</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Daten von „%1“ entfernt</source>
        <translation>Data of “%1” removed</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>im Papierkorb – rückgängig machbar</source>
        <translation>in the Trash—can be undone</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>endgültig entfernt</source>
        <translation>removed permanently</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 von %2 ausgewählt · %3</source>
        <translation>%1 of %2 selected · %3</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>%1 – %2</source>
        <translation>%1—%2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Zufrieden? Dann „Abschließen“. Sonst lässt sich alles zurücklegen.</source>
        <translation>Satisfied? Then “Finish”. Otherwise everything can be put back.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mit „Abschließen“ ist der Vorgang beendet.</source>
        <translation>“Finish” completes the process.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Beendet den Vorgang: Die App verschwindet aus der Liste, ihr Protokoll wird gelöscht.</source>
        <translation>Completes the process: the app leaves the list and its log is deleted.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Beendet den Vorgang und löscht das Protokoll. Die App bleibt installiert.</source>
        <translation>Completes the process and deletes the log. The app stays installed.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>„%1“ ist deinstalliert.</source>
        <translation>“%1” is uninstalled.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Daten von „%1“ entfernt.</source>
        <translation>Data of “%1” removed.</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Eindeutig zugeordnet: %1.</source>
        <translation>Clearly assigned: %1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Laut Installationsbeleg von dieser App installiert: %1.</source>
        <translation>Installed by this app according to the installer receipt: %1.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nur der Name passt – bitte mit „Ordner ansehen“ prüfen, bevor du es anhakst. %1.</source>
        <translation>Only the name matches—please check with “Show Folder” before you tick it. %1.</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+20"/>
        <location line="+18"/>
        <source>Ordner ansehen</source>
        <translation>Show Folder</translation>
    </message>
    <message>
        <location line="-38"/>
        <location line="+11"/>
        <location line="+10"/>
        <source>Im Finder zeigen</source>
        <translation>Show in Finder</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>Öffnet den Ordner im Finder, damit du den Inhalt prüfen kannst</source>
        <translation>Opens the folder in the Finder so you can check its contents</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt die Datei im Finder</source>
        <translation>Shows the file in the Finder</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Ordner öffnen</source>
        <translation>Open Folder</translation>
    </message>
</context>
<context>
    <name>AppDetailView</name>
    <message>
        <location filename="../../screens/uninstall/AppDetailView.qml" line="+132"/>
        <source>Im Finder zeigen</source>
        <translation>Show in Finder</translation>
    </message>
    <message>
        <location line="+106"/>
        <source>Rückgängig machen</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Legt alles, was gerade in den Papierkorb gelegt wurde, an seinen alten Platz zurück.</source>
        <translation>Puts everything that was just moved to the Trash back in its old place.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Abschließen</source>
        <translation>Finish</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>AppHeader</name>
    <message>
        <location filename="../../app/qml/AppHeader.qml" line="+14"/>
        <source>Quorvel, Bereich %1</source>
        <translation>Quorvel, section %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
</context>
<context>
    <name>AppInfo</name>
    <message>
        <location filename="../../foundation/AppInfo.cpp" line="+112"/>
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
    <name>AppLauncher</name>
    <message>
        <location filename="../../platform/AppLauncher.cpp" line="+49"/>
        <source>Die Programmdatei fehlt.</source>
        <translation>The executable is missing.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Programmdatei ist nicht ausführbar.</source>
        <translation>The executable isn’t executable.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Programmdatei lässt sich nicht lesen.</source>
        <translation>The executable can’t be read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Interpreter des Programms fehlt auf diesem Rechner.</source>
        <translation>The app’s interpreter is missing on this computer.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Das Programm läuft nicht auf diesem Rechner.</source>
        <translation>The app doesn’t run on this computer.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Die App wurde nicht gefunden.</source>
        <translation>The app wasn’t found.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die App nennt keine Programmdatei.</source>
        <translation>The app doesn’t name an executable.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Das Programm ließ sich nicht starten.</source>
        <translation>The app couldn’t be started.</translation>
    </message>
</context>
<context>
    <name>AppList</name>
    <message>
        <location filename="../../screens/uninstall/AppList.qml" line="+59"/>
        <source>Ohne Festplattenvollzugriff übersieht Quorvel manche Dateien.</source>
        <translation>Without Full Disk Access, Quorvel misses some files.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Festplattenvollzugriff öffnen</source>
        <translation>Open Full Disk Access</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Sortieren</source>
        <translation>Sort</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sortierung der Liste</source>
        <translation>Order of the list</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Liste der Apps neu einlesen (⌘R)</source>
        <translation>Read the list of apps again (⌘R)</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Apps werden gesucht …</source>
        <translation>Looking for apps …</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
</context>
<context>
    <name>AppRow</name>
    <message>
        <location filename="../../screens/common/AppRowData.cpp" line="+35"/>
        <source>Größe der App (ohne zugehörige Daten)</source>
        <translation>Size of the app (without its data)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Größe wird berechnet</source>
        <translation>Calculating size</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 – %2. Mit „Abschließen“ verschwindet die App aus der Liste; beim nächsten Start von Quorvel ist sie ohnehin nicht mehr aufgeführt.</source>
        <translation>%1—%2. “Finish” removes the app from the list; it will not be listed the next time Quorvel starts anyway.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Direkt vom Hersteller oder auf anderem Weg installiert – eine genaue Herkunft ist nicht erkennbar.</source>
        <translation>Installed directly from the developer or some other way—its exact origin cannot be determined.</translation>
    </message>
</context>
<context>
    <name>AppSearchField</name>
    <message>
        <location filename="../../screens/uninstall/AppSearchField.qml" line="+18"/>
        <location line="+41"/>
        <source>Apps durchsuchen</source>
        <translation>Search apps</translation>
    </message>
</context>
<context>
    <name>BrowserControl</name>
    <message>
        <location filename="../../devtools/BrowserControl.cpp" line="+16"/>
        <source> und </source>
        <translation> and </translation>
    </message>
</context>
<context>
    <name>BundleInspector</name>
    <message>
        <location filename="../../updates/ElectronFeed.cpp" line="+104"/>
        <source>Updater der App</source>
        <translation>The app’s updater</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Updater der App (Squirrel)</source>
        <translation>The app’s updater (Squirrel)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Sparkle – wird beim Beenden installiert</source>
        <translation>Sparkle—installs when you quit</translation>
    </message>
    <message>
        <location line="+128"/>
        <source>Version %1 braucht macOS %2 oder neuer.</source>
        <translation>Version %1 requires macOS %2 or later.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Version %1 gibt es nicht für diesen Mac (%2).</source>
        <translation>Version %1 isn’t available for this Mac (%2).</translation>
    </message>
</context>
<context>
    <name>CleanupActionBar</name>
    <message>
        <location filename="../../screens/cleanup/CleanupActionBar.qml" line="+45"/>
        <source>Bereinigen</source>
        <translation>Clean</translation>
    </message>
</context>
<context>
    <name>CleanupCategory</name>
    <message>
        <location filename="../../cleanup/CleanupCategory.cpp" line="+24"/>
        <source>Caches</source>
        <translation>Caches</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher der Apps. Sie legen ihn bei Bedarf neu an – der erste Start danach kann etwas länger dauern. Caches laufender oder gerade benutzter Apps und von macOS selbst werden nie angefasst.</source>
        <translation>Temporary data stored by apps. They recreate it when needed, so the first launch afterward may take a little longer. Caches of running or recently used apps and of macOS itself are never touched.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Temporäre Dateien</source>
        <translation>Temporary Files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temporäre Dateien, die älter sind als eingestellt und von keinem Programm geöffnet sind.</source>
        <translation>Temporary files older than the set age that no app has open.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Papierkorb</source>
        <translation>Trash</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Papierkorb leeren – was darin liegt, wird endgültig gelöscht und lässt sich danach nicht wiederherstellen. Nur was beim Suchen im Papierkorb lag; später Hineingelegtes bleibt. Braucht Festplattenvollzugriff.</source>
        <translation>Empty the Trash: everything in it is deleted permanently and can’t be recovered afterward. Only what was in the Trash during the scan; anything added later stays. Requires Full Disk Access.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Protokolle</source>
        <translation>Logs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Protokolldateien und Absturzberichte, die älter sind als eingestellt. Die Protokolle von Quorvel (für „Rückgängig machen“) bleiben.</source>
        <translation>Log files and crash reports older than the set age. Quorvel’s own logs (for “Undo”) are kept.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Installationsdateien</source>
        <translation>Installer Files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DMG- und PKG-Installer im Download-Ordner. „Sicher“ nur, wenn die enthaltene App in derselben oder einer neueren Version installiert ist.</source>
        <translation>DMG and PKG installers in the Downloads folder. “Safe” only if the app they contain is installed in the same or a newer version.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>macOS-Installationsprogramme</source>
        <translation>macOS Installers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programme wie „Install macOS Sequoia“ (oft 12–15 GB). „Sicher“, wenn sie nicht neuer sind als das installierte macOS – macOS lädt sie jederzeit neu aus dem App Store. Neuere werden nur angeboten.</source>
        <translation>Apps like “Install macOS Sequoia” (often 12–15 GB). “Safe” if they’re not newer than the installed macOS; macOS can download them again from the App Store at any time. Newer ones are only offered.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Abgebrochene Downloads</source>
        <translation>Incomplete Downloads</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unvollständige Downloads (Safari, Chrome, Firefox …) im Download-Ordner, seit mindestens 7 Tagen unverändert und nicht geöffnet.</source>
        <translation>Unfinished downloads (Safari, Chrome, Firefox …) in the Downloads folder that haven’t changed or been opened for at least 7 days.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Mail-Anhänge (Kopien)</source>
        <translation>Mail Attachments (Copies)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kopien von Anhängen, die in Mail geöffnet wurden. Die Anhänge selbst bleiben in den E-Mails. Mail muss geschlossen sein.</source>
        <translation>Copies of attachments opened in Mail. The attachments themselves stay in the emails. Mail must be closed.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>iPhone/iPad-Software</source>
        <translation>iPhone/iPad Software</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Software-Updates für iPhone, iPad und iPod – Dateien mit der Endung .ipsw, die der Finder beim Aktualisieren oder Wiederherstellen geladen hat. Er lädt sie bei Bedarf neu. Werden endgültig gelöscht.</source>
        <translation>Software updates for iPhone, iPad, and iPod: files ending in .ipsw that the Finder downloaded while updating or restoring. It downloads them again when needed. Deleted permanently.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Entwickler-Daten (Xcode)</source>
        <translation>Developer Data (Xcode)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Build-Daten (DerivedData), Vorschauen, ältere Geräte-Unterstützung und nicht mehr nutzbare Simulatoren. Xcode muss geschlossen sein. Archive, Geräteprotokolle und Simulator-Laufzeiten ohne Simulator werden nur angeboten, nie vorausgewählt.</source>
        <translation>Build data (DerivedData), previews, older device support, and simulators that can no longer be used. Xcode must be closed. Archives, device logs, and simulator runtimes without a simulator are only offered, never preselected.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Paket-Caches (Entwickler)</source>
        <translation>Package Caches (Developer)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download-Zwischenspeicher von npm, Yarn, Gradle, Cargo, Bun, Maven und CocoaPods. Die Werkzeuge laden Pakete bei Bedarf neu – der nächste Build dauert dann länger. Das Werkzeug darf gerade nicht laufen. Werden endgültig gelöscht.</source>
        <translation>Download caches of npm, Yarn, Gradle, Cargo, Bun, Maven, and CocoaPods. The tools download packages again when needed, so the next build takes longer. The tool must not be running. Deleted permanently.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Browser-Caches (je Profil)</source>
        <translation>Browser Caches (per Profile)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher der Browser, je Profil: Seiten, Bilder, Skripte und Service Worker. Anmeldungen, Verlauf, Lesezeichen und Cookies bleiben. Der Browser muss geschlossen sein – sonst legt er den Zwischenspeicher sofort wieder an. Werden endgültig gelöscht.</source>
        <translation>Browser caches, per profile: pages, images, scripts, and service workers. Logins, history, bookmarks, and cookies stay. The browser must be closed, or it recreates the cache right away. Deleted permanently.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>KI-Werkzeuge (Zwischenspeicher)</source>
        <translation>AI Tools (Caches)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher der KI-Werkzeuge: Claude Code, Claude, Cursor, Windsurf, Visual Studio Code und Zed. Nur Zwischenspeicher – Einstellungen, Verläufe, Projekte und Anmeldungen bleiben. Die Werkzeuge legen ihn beim nächsten Start neu an.</source>
        <translation>Caches of AI tools: Claude Code, Claude, Cursor, Windsurf, Visual Studio Code, and Zed. Caches only; settings, histories, projects, and logins stay. The tools recreate them the next time they start.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>KI-Modelle (lokal)</source>
        <translation>AI Models (Local)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heruntergeladene Sprachmodelle von Ollama, LM Studio und Hugging Face. Sie sind oft viele Gigabyte groß und lassen sich neu laden – aber das dauert. Nie vorausgewählt: Nur du weißt, welches Modell du noch brauchst.</source>
        <translation>Downloaded language models from Ollama, LM Studio, and Hugging Face. They’re often many gigabytes and can be downloaded again, but that takes time. Never preselected: only you know which models you still need.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>iPhone/iPad-Backups</source>
        <translation>iPhone/iPad Backups</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sicherungen von iPhone und iPad, die der Finder auf diesem Mac angelegt hat – mit Gerät und Datum. Nie vorausgewählt: Eine gelöschte Sicherung lässt sich nicht mehr auf ein Gerät zurückspielen. Braucht Festplattenvollzugriff.</source>
        <translation>Backups of iPhone and iPad that the Finder made on this Mac, with device and date. Never preselected: a deleted backup can no longer be restored to a device. Requires Full Disk Access.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Große &amp; alte Dateien</source>
        <translation>Large &amp; Old Files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Große Dateien in Downloads, Schreibtisch, Dokumente und Filme, die du lange nicht geöffnet hast (Größe und Alter unter Einstellungen). Nur du weißt, ob du sie noch brauchst – nie vorausgewählt.</source>
        <translation>Large files in Downloads, Desktop, Documents, and Movies that you haven’t opened in a long time (size and age in Settings). Only you know whether you still need them; never preselected.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reste deinstallierter Apps</source>
        <translation>Leftovers of Uninstalled Apps</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einstellungen und Daten von Apps, die auf diesem Mac nicht mehr zu finden sind (auch nicht auf anderen Laufwerken) und seit mindestens 30 Tagen unverändert. Nie vorausgewählt – bitte prüfen.</source>
        <translation>Settings and data of apps that can no longer be found on this Mac (not even on other drives) and haven’t changed for at least 30 days. Never preselected; please review.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Privatsphäre</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verläufe, Cookies und „Zuletzt benutzt“-Listen. Löschen meldet dich bei Websites ab. Der Browser muss geschlossen sein. Nie vorausgewählt.</source>
        <translation>Histories, cookies, and “Recent” lists. Deleting them signs you out of websites. The browser must be closed. Never preselected.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Werden endgültig gelöscht und lassen sich nicht wiederherstellen.</source>
        <translation>Deleted permanently; they can’t be recovered.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kommen in den Papierkorb.</source>
        <translation>Moved to the Trash.</translation>
    </message>
</context>
<context>
    <name>CleanupCenter</name>
    <message>
        <location filename="../../cleanup/CleanupCenter.cpp" line="+86"/>
        <location line="+11"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/CleanupCenterClean.cpp" line="+144"/>
        <source>%n Einträge bereinigt</source>
        <translation>
            <numerusform>%n item cleaned</numerusform>
            <numerusform>%n items cleaned</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source> · teils im Papierkorb</source>
        <translation> · some in the Trash</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>freigegeben</source>
        <translation>freed</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bereinigt</source>
        <translation>Cleaned</translation>
    </message>
</context>
<context>
    <name>CleanupColumnHeader</name>
    <message>
        <location filename="../../screens/cleanup/CleanupColumnHeader.qml" line="+29"/>
        <source>Alle auswählbaren Einträge in allen Bereichen an- oder abwählen</source>
        <translation>Select or deselect every selectable entry in all areas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle auswählen</source>
        <translation>Select all</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Aktion</source>
        <translation>Action</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
</context>
<context>
    <name>CleanupGuard</name>
    <message>
        <location filename="../../cleanup/CleanupGuard.cpp" line="+343"/>
        <location line="+124"/>
        <location filename="../../cleanup/CleanupRecheck.cpp" line="+74"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="-107"/>
        <location line="+119"/>
        <location filename="../../cleanup/CleanupRecheck.cpp" line="+4"/>
        <source>Außerhalb des erlaubten Bereichs</source>
        <translation>Outside the allowed area</translation>
    </message>
    <message>
        <location line="-168"/>
        <location line="+10"/>
        <location line="+42"/>
        <location line="+16"/>
        <location line="+112"/>
        <location line="+11"/>
        <location filename="../../cleanup/CleanupRecheck.cpp" line="+2"/>
        <location line="+15"/>
        <source>Geschützter Ordner</source>
        <translation>Protected folder</translation>
    </message>
    <message>
        <location line="-189"/>
        <location line="+10"/>
        <location line="+42"/>
        <location line="+16"/>
        <location line="+113"/>
        <location line="+10"/>
        <location filename="../../cleanup/CleanupRecheck.cpp" line="-13"/>
        <location line="+15"/>
        <source>Geschützte Datei (Zugangsdaten)</source>
        <translation>Protected file (credentials)</translation>
    </message>
    <message>
        <location line="-282"/>
        <source>Kein Zwischenspeicher der Browser</source>
        <translation>Not a browser cache</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kein Zwischenspeicher eines KI-Werkzeugs</source>
        <translation>Not an AI tool’s cache</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Kein Verlaufs- oder Cookie-Eintrag</source>
        <translation>Not a history or cookie entry</translation>
    </message>
    <message>
        <location line="+86"/>
        <location line="+65"/>
        <location line="+123"/>
        <location filename="../../cleanup/CleanupRecheck.cpp" line="+7"/>
        <location line="+184"/>
        <source>Führt aus dem erlaubten Bereich hinaus</source>
        <translation>Leads outside the allowed area</translation>
    </message>
</context>
<context>
    <name>CleanupHeader</name>
    <message>
        <location filename="../../screens/cleanup/CleanupHeader.qml" line="+33"/>
        <source>Ohne Festplattenvollzugriff kann Quorvel den Papierkorb, die Zwischenspeicher mancher Apps und weitere geschützte Orte nicht prüfen. Quorvel steht bereits in der Liste – dort nur den Schalter einschalten.</source>
        <translation>Without Full Disk Access, Quorvel cannot check the Trash, the caches of some apps and other protected places. Quorvel is already in the list—just turn on its switch there.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Festplattenvollzugriff öffnen</source>
        <translation>Open Full Disk Access</translation>
    </message>
</context>
<context>
    <name>CleanupInactiveBlock</name>
    <message>
        <location filename="../../screens/cleanup/CleanupInactiveBlock.qml" line="+25"/>
        <source>%1, nicht aktiviert</source>
        <translation>%1, switched off</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Aus (0) – klicken zum Aktivieren (1): „%1“ wird gleich untersucht und ab jetzt bei jeder Prüfung beachtet.</source>
        <translation>Off (0)—click to switch on (1): “%1” is scanned right away and from now on with every scan.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Weitere Bereiche (nicht aktiviert)</source>
        <translation>More areas (switched off)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>In Einstellungen bearbeiten</source>
        <translation>Edit in Settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Öffnet Einstellungen › Bereinigen – Bereiche und Alter. Geänderte Einstellungen gelten nach dem Schließen des Fensters.</source>
        <translation>Opens Settings › Cleanup—areas and ages. Changed settings apply once the window is closed.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Diese Bereiche sind nicht aktiviert und werden nicht untersucht. Aktiviert sucht Quorvel sofort – vorausgewählt wird auch dann nur, was „sicher“ ist.</source>
        <translation>These areas are switched off and not scanned. Switched on, Quorvel scans them at once—and still preselects only what is “safe”.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Diese Bereiche gehören zu Mavrix. Aktiviert werden sie wie jeder andere Bereich – und untersucht wird auch dann nur, was sich gefahrlos neu anlegen lässt.</source>
        <translation>These areas belong to Mavrix. Switched on, they work like any other area—and only what can safely be created again is scanned.</translation>
    </message>
</context>
<context>
    <name>CleanupItem</name>
    <message>
        <location filename="../../cleanup/CleanupItem.cpp" line="+9"/>
        <source>gesperrt</source>
        <translation>locked</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nur Anzeige</source>
        <translation>view only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>sicher</source>
        <translation>safe</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>prüfen</source>
        <translation>review</translation>
    </message>
</context>
<context>
    <name>CleanupListRow</name>
    <message>
        <location filename="../../screens/cleanup/CleanupListRow.qml" line="+121"/>
        <source>Alle auswählbaren Einträge in diesem Bereich an- oder abwählen</source>
        <translation>Select or deselect every selectable entry in this area</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alle Einträge in „%1“</source>
        <translation>All items in “%1”</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Aktiv (1) – klicken zum Deaktivieren (0): „%1“ wird nicht mehr untersucht und steht danach unter „Weitere Bereiche“, wo er sich jederzeit wieder aktivieren lässt.</source>
        <translation>On (1)—click to switch off (0): “%1” is no longer scanned and then appears under “More areas”, where it can be switched on again at any time.</translation>
    </message>
    <message>
        <location line="+192"/>
        <location filename="../../screens/cleanup/CleanupColumns.cpp" line="+35"/>
        <source>Im Finder zeigen</source>
        <translation>Show in Finder</translation>
    </message>
</context>
<context>
    <name>CleanupPrefs</name>
    <message numerus="yes">
        <location filename="../../cleanup/CleanupPrefs.cpp" line="+134"/>
        <source>%n Tage</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupReportBox</name>
    <message>
        <location filename="../../screens/cleanup/CleanupReportBox.qml" line="+48"/>
        <location filename="../../screens/cleanup/CleanupColumns.cpp" line="+2"/>
        <source>Protokoll</source>
        <translation>Log</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CleanupRowModel</name>
    <message>
        <location filename="../../screens/cleanup/CleanupRowModel.cpp" line="+33"/>
        <source>Aktiviert – wird untersucht …</source>
        <translation>Switched on—scanning …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird untersucht …</source>
        <translation>Scanning …</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nichts zu bereinigen – wird ab jetzt bei jeder Prüfung beachtet.</source>
        <translation>Nothing to clean—checked from now on with every scan.</translation>
    </message>
</context>
<context>
    <name>CleanupRunner</name>
    <message>
        <location filename="../../cleanup/CleanupRemoval.cpp" line="+131"/>
        <source>Einige Objekte im Papierkorb gehören dem System. Quorvel braucht dein Admin-Passwort, um sie zu löschen.</source>
        <translation>Some items in the Trash belong to the system. Quorvel needs your administrator password to delete them.</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Das macOS-Installationsprogramm gehört dem System. Quorvel braucht dein Admin-Passwort, um es zu löschen.</source>
        <translation>The macOS installer belongs to the system. Quorvel needs your administrator password to delete it.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das macOS-Installationsprogramm gehört dem System. Quorvel braucht dein Admin-Passwort, um es in den Papierkorb zu legen.</source>
        <translation>The macOS installer belongs to the system. Quorvel needs your administrator password to move it to the Trash.</translation>
    </message>
    <message numerus="yes">
        <location line="+83"/>
        <source> (und %n weitere)</source>
        <translation>
            <numerusform> (and %n more)</numerusform>
            <numerusform> (and %n more)</numerusform>
        </translation>
    </message>
    <message>
        <location line="-36"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+64"/>
        <location line="+41"/>
        <location line="+19"/>
        <location line="+13"/>
        <location filename="../../cleanup/SpreadRemoval.cpp" line="+420"/>
        <source>„%1“ ließ sich nicht löschen.</source>
        <translation>“%1” couldn’t be deleted.</translation>
    </message>
    <message>
        <location line="-81"/>
        <location line="+28"/>
        <location line="+46"/>
        <location filename="../../cleanup/SpreadRemoval.cpp" line="-5"/>
        <source>„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.</source>
        <translation>“%1” was replaced in the meantime—nothing was deleted.</translation>
    </message>
    <message>
        <location filename="../../cleanup/CleanupRecheck.cpp" line="-51"/>
        <source>Nicht auswählbar</source>
        <translation>Not selectable</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>„%1“ läuft – bitte beenden und erneut bereinigen.</source>
        <translation>“%1” is running. Please quit it and clean up again.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Geöffnete Dateien ließen sich nicht prüfen – bitte erneut bereinigen.</source>
        <translation>Open files couldn’t be checked. Please clean up again.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Wird gerade benutzt: %1</source>
        <translation>In use: %1</translation>
    </message>
    <message>
        <location line="-152"/>
        <source>Hat sich seit dem Suchen geändert – bitte erneut prüfen.</source>
        <translation>Changed since the scan. Please review again.</translation>
    </message>
    <message>
        <location filename="../../cleanup/CleanupRunner.cpp" line="+106"/>
        <source>Simulator ließ sich nicht entfernen.</source>
        <translation>The simulator couldn’t be removed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Simulator-Laufzeit ließ sich nicht entfernen.</source>
        <translation>The simulator runtime couldn’t be removed.</translation>
    </message>
</context>
<context>
    <name>CleanupScanner</name>
    <message>
        <location filename="../../cleanup/CleanupScanner.cpp" line="+152"/>
        <source>Gefahrlos zu entfernen.</source>
        <translation>Safe to remove.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bitte prüfen.</source>
        <translation>Please review.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/BrowserCachesScanner.cpp" line="+33"/>
        <source>Zwischenspeicher der Seiten – „%1“ legt ihn beim nächsten Besuch neu an. Anmeldungen und Verlauf bleiben.</source>
        <translation>Page cache; “%1” recreates it on your next visit. Logins and history stay.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/CachesScanner.cpp" line="+64"/>
        <source>„%1“ läuft – zum Bereinigen bitte beenden.</source>
        <translation>“%1” is running. Quit it to clean up.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ein Updater installiert gerade im Hintergrund – bitte später bereinigen.</source>
        <translation>An updater is installing in the background. Please clean up later.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird gerade von einem Programm benutzt.</source>
        <translation>In use by an app.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zwischenspeicher von „%1“ – wird bei Bedarf neu angelegt.</source>
        <translation>Cache of “%1”; recreated when needed.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Zwischenspeicher ohne eindeutig erkennbare App. Caches sind zum Neuanlegen gedacht – bitte trotzdem prüfen.</source>
        <translation>Cache without a clearly identifiable app. Caches are meant to be recreated, but please review anyway.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/OrphansScanner.cpp" line="+31"/>
        <source>Programmdaten</source>
        <translation>App Data</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sandbox-Daten</source>
        <translation>Sandbox Data</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fensterzustand</source>
        <translation>Window State</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Web-Daten</source>
        <translation>Web Data</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Zu dieser Kennung gibt es auf diesem Mac keine App mehr (auch nicht auf anderen Laufwerken), und seit mindestens 30 Tagen hat sich nichts geändert. Wird endgültig gelöscht.</source>
        <translation>There’s no longer an app with this identifier on this Mac (not even on other drives), and nothing has changed for at least 30 days. Deleted permanently.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zu dieser Kennung gibt es auf diesem Mac keine App mehr (auch nicht auf anderen Laufwerken), und seit mindestens 30 Tagen hat sich nichts geändert. Kommt in den Papierkorb.</source>
        <translation>There’s no longer an app with this identifier on this Mac (not even on other drives), and nothing has changed for at least 30 days. Moved to the Trash.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/PackageCachesScanner.cpp" line="+35"/>
        <source>Gradle (Wrapper-Versionen)</source>
        <translation>Gradle (wrapper versions)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>CocoaPods (Spec-Verzeichnisse)</source>
        <translation>CocoaPods (pod index folders)</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/PrivacyScanner.cpp" line="+126"/>
        <source>Programme</source>
        <translation>Applications</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dokumente</source>
        <translation>Documents</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Server</source>
        <translation>Servers</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/CacheTargets.cpp" line="+30"/>
        <source>„%1“ läuft – bitte beenden.</source>
        <translation>“%1” is running. Please quit it.</translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/AiScanner.cpp" line="+105"/>
        <location filename="../../cleanup/scanners/CacheTargets.cpp" line="+5"/>
        <source>%n Ordner · Zwischenspeicher</source>
        <translation>
            <numerusform>%n folder · cache</numerusform>
            <numerusform>%n folders · cache</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupScanner::Scanners</name>
    <message>
        <location line="-29"/>
        <source>Zwischenspeicher von „%1“ – beim nächsten Start neu angelegt. Einstellungen, Verläufe und Projekte bleiben.</source>
        <translation>Cache of “%1”; recreated at the next launch. Settings, histories, and projects stay.</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Heruntergeladene Modelle von %1. Sie lassen sich neu laden – je nach Modell sind das mehrere Gigabyte.</source>
        <translation>Downloaded models from %1. They can be downloaded again, but depending on the model that’s several gigabytes.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/DeveloperScanner.cpp" line="+25"/>
        <source>Xcode läuft – zum Bereinigen bitte beenden.</source>
        <translation>Xcode is running. Quit it to clean up.</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Simulator %1</source>
        <translation>Simulator %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>nicht mehr nutzbar (%1)</source>
        <translation>no longer usable (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Laufzeit dieses Simulators ist nicht mehr installiert – Xcode kann ihn nicht mehr starten.</source>
        <translation>This simulator’s runtime is no longer installed, so Xcode can’t start it anymore.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>kein Simulator dafür eingerichtet</source>
        <translation>no simulator set up for it</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> · zuletzt benutzt %1</source>
        <translation> · last used %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Simulator-Laufzeit %1 %2</source>
        <translation>Simulator runtime %1 %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Für diese Laufzeit gibt es keinen Simulator mehr. Xcode lädt sie bei Bedarf neu (Einstellungen › Komponenten) – bitte prüfen.</source>
        <translation>There’s no simulator left for this runtime. Xcode downloads it again when needed (Settings › Components). Please review.</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Build-Daten (DerivedData)</source>
        <translation>Build Data (DerivedData)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Xcode legt Build-Daten beim nächsten Bauen neu an.</source>
        <translation>Xcode recreates build data the next time you build.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SwiftUI-Vorschauen</source>
        <translation>SwiftUI Previews</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher der Vorschauen</source>
        <translation>Preview cache</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wird beim nächsten Öffnen einer Vorschau neu angelegt.</source>
        <translation>Recreated the next time a preview is opened.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Geräte-Unterstützung (ältere Version)</source>
        <translation>Device Support (Older Version)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird automatisch neu geladen, wenn ein Gerät mit dieser Version angeschlossen wird.</source>
        <translation>Downloaded again automatically when a device with this version is connected.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Archive %1</source>
        <translation>Archives %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Xcode-Archive – für Uploads und Absturzanalysen</source>
        <translation>Xcode archives, for uploads and crash analysis</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Archive brauchst du evtl. noch für App-Store-Uploads oder Absturzberichte – bitte prüfen.</source>
        <translation>You may still need archives for App Store uploads or crash reports. Please review.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Simulator-Caches</source>
        <translation>Simulator Caches</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zwischenspeicher der Simulatoren</source>
        <translation>Simulator cache</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wird bei Bedarf neu angelegt.</source>
        <translation>Recreated when needed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Geräteprotokolle</source>
        <translation>Device Logs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Absturz- und Geräteprotokolle angeschlossener iPhones/iPads</source>
        <translation>Crash and device logs from connected iPhones/iPads</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Protokolle, die Xcode von Geräten übernommen hat – evtl. noch für die Fehlersuche gebraucht. Bitte prüfen.</source>
        <translation>Logs Xcode copied from devices; you may still need them for debugging. Please review.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/DeviceBackupsScanner.cpp" line="+54"/>
        <source>Gerät</source>
        <translation>Device</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird endgültig gelöscht.</source>
        <translation>Not opened in over a year. Only you know whether you still need it; deleted permanently.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in den Papierkorb.</source>
        <translation>Not opened in over a year. Only you know whether you still need it; moved to the Trash.</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird endgültig gelöscht.</source>
        <translation>
            <numerusform>Not opened in over %n month. Only you know whether you still need it; deleted permanently.</numerusform>
            <numerusform>Not opened in over %n months. Only you know whether you still need it; deleted permanently.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in den Papierkorb.</source>
        <translation>
            <numerusform>Not opened in over %n month. Only you know whether you still need it; moved to the Trash.</numerusform>
            <numerusform>Not opened in over %n months. Only you know whether you still need it; moved to the Trash.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Sicherung vom %1</source>
        <translation>Backup from %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>unbekanntem Datum</source>
        <translation>an unknown date</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> · iOS/iPadOS %1</source>
        <translation> · iOS/iPadOS %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> · neueste dieses Geräts</source>
        <translation> · latest for this device</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> · ältere Sicherung</source>
        <translation> · older backup</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Eine Sicherung läuft gerade.</source>
        <translation>A backup is in progress.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die neueste Sicherung dieses Geräts auf dem Mac. Ohne sie lässt es sich nur aus iCloud (falls aktiviert) wiederherstellen – bitte genau prüfen.</source>
        <translation>The latest backup of this device on this Mac. Without it, the device can only be restored from iCloud (if turned on). Please review carefully.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eine ältere Sicherung – es gibt eine neuere dieses Geräts. Bitte prüfen.</source>
        <translation>An older backup; there’s a newer one for this device. Please review.</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>Ist gerade geöffnet.</source>
        <translation>Currently open.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 · zuletzt benutzt %2</source>
        <translation>%1 · last used %2</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/DownloadsScanner.cpp" line="+24"/>
        <source>%1 · iOS/iPadOS %2</source>
        <translation>%1 · iOS/iPadOS %2</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Wird gerade geladen oder ist geöffnet.</source>
        <translation>Downloading or currently open.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>unvollständig · Endung .%1 · seit %2 unverändert</source>
        <translation>incomplete · extension .%1 · last changed %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ein Download, der nie fertig wurde – seit über einer Woche unverändert.</source>
        <translation>A download that never finished; unchanged for over a week.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Mail läuft – zum Bereinigen bitte beenden.</source>
        <translation>Mail is running. Quit it to clean up.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Geöffnete Anhänge</source>
        <translation>Opened Attachments</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n Ordner – Kopien, die Anhänge bleiben in den E-Mails</source>
        <translation>
            <numerusform>%n folder: copies; the attachments stay in the emails</numerusform>
            <numerusform>%n folders: copies; the attachments stay in the emails</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nur Kopien – die Anhänge selbst bleiben in Mail.</source>
        <translation>Copies only; the attachments themselves stay in Mail.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Wird gerade benutzt (Gerät wird aktualisiert?).</source>
        <translation>In use (device being updated?).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Geladene Gerätesoftware – der Finder lädt sie beim nächsten Aktualisieren bei Bedarf neu.</source>
        <translation>Downloaded device software; the Finder downloads it again the next time it updates, if needed.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/InstallerScanner.cpp" line="+23"/>
        <source>Die enthaltene App ist nicht installiert (oder nicht erkennbar) – vielleicht brauchst du den Installer noch.</source>
        <translation>The app it contains isn’t installed (or can’t be identified). You may still need the installer.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Das Disk-Image ist gerade eingebunden – erst auswerfen.</source>
        <translation>The disk image is currently mounted. Eject it first.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disk-Image ist eingebunden</source>
        <translation>Disk image is mounted</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eingebunden</source>
        <translation>Mounted</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Inhalt nicht erkennbar</source>
        <translation>Contents unrecognized</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>App nicht installiert</source>
        <translation>App not installed</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Enthält eine neuere Version (%1) als installiert (%2) – wird noch gebraucht.</source>
        <translation>Contains a newer version (%1) than the one installed (%2); still needed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 %2 – neuer als installiert</source>
        <translation>%1 %2: newer than installed</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 %2 – installiert (%3)</source>
        <translation>%1 %2: installed (%3)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die enthaltene App ist bereits installiert – der Installer wird nicht mehr gebraucht.</source>
        <translation>The app it contains is already installed; the installer is no longer needed.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/MacosInstallersScanner.cpp" line="+71"/>
        <source>Das Installationsprogramm ist geöffnet – bitte beenden.</source>
        <translation>The installer is open. Please quit it.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird gerade benutzt (Installation läuft?).</source>
        <translation>In use (installation in progress?).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Version nicht erkennbar</source>
        <translation>Version unrecognized</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Welche macOS-Version es installiert, ist nicht erkennbar – bitte prüfen.</source>
        <translation>It’s not clear which macOS version it installs. Please review.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 – neuer als das installierte macOS %2</source>
        <translation>%1: newer than the installed macOS %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neuer als dein macOS – vielleicht willst du damit noch aktualisieren. Bitte prüfen.</source>
        <translation>Newer than your macOS; you may still want to upgrade with it. Please review.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 – installiert ist macOS %2.%3</source>
        <translation>%1: macOS %2.%3 is installed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Beta-Version – bitte prüfen.</source>
        <translation>Beta version. Please review.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht neuer als das installierte macOS. Bei Bedarf lädt der App Store es jederzeit neu.</source>
        <translation>Not newer than the installed macOS. The App Store can download it again at any time if needed.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/PackageCachesScanner.cpp" line="+61"/>
        <source>Android Studio läuft – bitte beenden.</source>
        <translation>Android Studio is running. Please quit it.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 läuft gerade – bitte später bereinigen.</source>
        <translation>%1 is running. Please clean up later.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird gerade benutzt.</source>
        <translation>In use.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Heruntergeladene Pakete – %1 lädt sie beim nächsten Build bei Bedarf neu.</source>
        <translation>Downloaded packages; %1 downloads them again at the next build if needed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lokales Paketverzeichnis – enthält evtl. selbst gebaute Pakete (z. B. „mvn install“), die sich nicht neu laden lassen. Bitte prüfen.</source>
        <translation>Local package repository; it may contain packages you built yourself (e.g. “mvn install”) that can’t be downloaded again. Please review.</translation>
    </message>
    <message>
        <location filename="../../cleanup/scanners/PrivacyScanner.cpp" line="-100"/>
        <source>Anmeldungen und Website-Einstellungen – du wirst bei Websites abgemeldet.</source>
        <translation>Logins and website settings; you’ll be signed out of websites.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>„%1“ läuft – bitte beenden.</source>
        <translation>“%1” is running. Please quit it.</translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+17"/>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Besuchte Seiten. Mit iCloud-Synchronisierung kann der Verlauf von anderen Geräten zurückkommen.</source>
        <translation>Visited pages. With iCloud syncing, history may come back from other devices.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Besuchte Seiten und Downloads-Liste. Lesezeichen bleiben erhalten.</source>
        <translation>Visited pages and the downloads list. Bookmarks are kept.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Firefox (%1)</source>
        <translation>Firefox (%1)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Anmeldungen – du wirst bei Websites abgemeldet. (Den Verlauf bietet Quorvel bei Firefox nicht an: Er liegt in derselben Datei wie die Lesezeichen.)</source>
        <translation>Logins; you’ll be signed out of websites. (Quorvel doesn’t offer Firefox history: it’s stored in the same file as the bookmarks.)</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>„Benutzte Objekte“ im Apple-Menü</source>
        <translation>“Recent Items” in the Apple menu</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zuletzt benutzte </source>
        <translation>Recent </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Listen unter Apple-Menü › Benutzte Objekte werden geleert – die Programme, Dokumente und Server selbst bleiben. macOS legt die Listen danach leer neu an.</source>
        <translation>The lists under Apple menu › Recent Items are cleared; the apps, documents, and servers themselves stay. macOS then recreates the lists empty.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>„Zuletzt benutzt“ in Apps</source>
        <translation>“Open Recent” in Apps</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Listen zuletzt geöffneter Dokumente (%n Apps)</source>
        <translation>
            <numerusform>List of recently opened documents (%n app)</numerusform>
            <numerusform>Lists of recently opened documents (%n apps)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Listen im Menü „Zuletzt benutzt“ der Apps werden geleert – die Dokumente selbst bleiben.</source>
        <translation>The lists in the apps’ “Open Recent” menus are cleared; the documents themselves stay.</translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/TemporaryScanner.cpp" line="+64"/>
        <source>%n temporäre Einträge</source>
        <translation>
            <numerusform>%n temporary item</numerusform>
            <numerusform>%n temporary items</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>älter als %1, von keinem Programm geöffnet</source>
        <translation>older than %1, not open in any app</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Temporär abgelegt und seit Tagen unbenutzt.</source>
        <translation>Stored temporarily and unused for days.</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>Absturzberichte</source>
        <translation>Crash Reports</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n Dateien älter als %1</source>
        <translation>
            <numerusform>%n file older than %1</numerusform>
            <numerusform>%n files older than %1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alte Protokolle – werden von keinem Programm mehr gebraucht.</source>
        <translation>Old logs; no app needs them anymore.</translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/TrashScanner.cpp" line="+37"/>
        <source>%n Objekte</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 – wird endgültig gelöscht</source>
        <translation>%1: deleted permanently</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 – bleibt vorerst liegen, damit du es zurückholen kannst</source>
        <translation>%1: kept for now so you can put it back</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source> · %n gehören dem System (Admin-Passwort nötig)</source>
        <translation>
            <numerusform> · %n owned by the system (administrator password needed)</numerusform>
            <numerusform> · %n owned by the system (administrator password needed)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ im Papierkorb ist gerade geöffnet.</source>
        <translation>“%1” in the Trash is currently open.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gerade von Quorvel in den Papierkorb gelegt</source>
        <translation>Just moved to the Trash by Quorvel</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Leeren löscht endgültig – nicht wiederherstellbar.</source>
        <translation>Emptying deletes permanently; it can’t be recovered.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hat Quorvel in den letzten 24 Stunden beim Bereinigen oder Deinstallieren in den Papierkorb gelegt. Nicht vorausgewählt, damit du es noch zurückholen kannst – danach wird es wie der übrige Papierkorb geleert.</source>
        <translation>Moved to the Trash by Quorvel during a cleanup or uninstall in the last 24 hours. Not preselected so you can still put it back; after that it’s emptied like the rest of the Trash.</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+23"/>
        <location line="+11"/>
        <source>Papierkorb</source>
        <translation>Trash</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Papierkorb auf „%1“</source>
        <translation>Trash on “%1”</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>%1 – Quorvel leert ihn nicht.</source>
        <translation>%1—Quorvel won’t empty it.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wird nicht geleert</source>
        <translation>Not emptied</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Kein Zugriff – dafür braucht Quorvel den Festplattenvollzugriff (Einstellungen › Allgemein).</source>
        <translation>No access: Quorvel needs Full Disk Access for this (Settings › General).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inhalt nicht lesbar</source>
        <translation>Contents unreadable</translation>
    </message>
</context>
<context>
    <name>CleanupSummary</name>
    <message>
        <location filename="../../screens/cleanup/CleanupSummary.qml" line="+67"/>
        <location filename="../../screens/cleanup/CleanupColumns.cpp" line="-1"/>
        <source>Jetzt prüfen</source>
        <translation>Check Now</translation>
    </message>
    <message>
        <location filename="../../screens/cleanup/CleanupViewModel.cpp" line="+193"/>
        <source>Alle Bereiche neu untersuchen (⌘R) – es wird dabei nichts gelöscht</source>
        <translation>Scan all areas again (⌘R)—nothing is deleted</translation>
    </message>
</context>
<context>
    <name>CleanupTexts</name>
    <message>
        <location filename="../../screens/cleanup/CleanupTexts.cpp" line="+61"/>
        <source>Wird untersucht</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird bereinigt</source>
        <translation>Cleaning</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Noch nicht untersucht</source>
        <translation>Not scanned yet</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 sicher bereinigen</source>
        <translation>%1 safe to clean</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht alles ließ sich bereinigen</source>
        <translation>Not everything could be cleaned</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alles sauber</source>
        <translation>All clean</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Es wird nur gesucht – gelöscht wird erst, wenn du es bestätigst.</source>
        <translation>This only looks—nothing is deleted until you confirm.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zuletzt geprüft %1 · insgesamt %2 auswählbar</source>
        <translation>Last checked %1 · %2 selectable in total</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wird vorbereitet …</source>
        <translation>Preparing …</translation>
    </message>
    <message>
        <location line="+20"/>
        <source> freigegeben</source>
        <translation> freed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 endgültig gelöscht</source>
        <translation>%1 deleted for good</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 im Papierkorb</source>
        <translation>%1 in the Trash</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>

Teilweise bereinigt – das blieb erhalten:
</source>
        <translation>

Partly cleaned—this was kept:
</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>

Ausgelassen (nichts verändert):
</source>
        <translation>

Skipped (nothing changed):
</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+9"/>
        <source>
• … und %1 weitere</source>
        <translation>
• … and %1 more</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>

Platz aus dem Papierkorb wird erst frei, wenn du ihn leerst.</source>
        <translation>

Space in the Trash is only freed when you empty it.</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>%1 endgültig</source>
        <translation>%1 for good</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 in den Papierkorb</source>
        <translation>%1 to the Trash</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nichts ausgewählt</source>
        <translation>Nothing selected</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>%1 ausgewählt · %2</source>
        <translation>%1 selected · %2</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Papierkorb leeren (%1): wird endgültig gelöscht und lässt sich nicht wiederherstellen.</source>
        <translation>Empty the Trash (%1): deleted for good and cannot be restored.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Endgültig löschen (%1): %2. Diese Daten legen die Apps bei Bedarf neu an.</source>
        <translation>Delete for good (%1): %2. The apps create this data again when they need it.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Endgültig löschen (%1): %2. Nicht wiederherstellbar – so eingestellt unter Einstellungen › Bereinigen.</source>
        <translation>Delete for good (%1): %2. Cannot be restored—as set in Settings › Cleanup.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>In den Papierkorb (%1): %2. Wiederherstellbar.</source>
        <translation>To the Trash (%1): %2. Can be restored.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Verschwindet ganz (%1): %2. Geht mit dem Papierkorb gleich mit und lässt sich nicht wiederherstellen.</source>
        <translation>Gone completely (%1): %2. Leaves with the emptied Trash and cannot be restored.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unmittelbar vorher prüft Quorvel jeden Eintrag erneut – was inzwischen benutzt wird oder sich geändert hat, bleibt unberührt.</source>
        <translation>Right before, Quorvel checks every entry again—whatever is in use by then or has changed stays untouched.</translation>
    </message>
</context>
<context>
    <name>CleanupViewModel</name>
    <message>
        <location filename="../../screens/cleanup/CleanupViewModel.cpp" line="+25"/>
        <source>Wird bereinigt …</source>
        <translation>Cleaning …</translation>
    </message>
    <message>
        <location line="+114"/>
        <source>Ausgewählte Einträge bereinigen?</source>
        <translation>Clean the selected entries?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bereinigen</source>
        <translation>Clean</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CompactUpdateRow</name>
    <message>
        <location filename="../../screens/updates/CompactUpdateRow.qml" line="+177"/>
        <source>Nicht beobachten</source>
        <translation>Stop Watching</translation>
    </message>
</context>
<context>
    <name>CopyrightLink</name>
    <message>
        <location filename="../../app/qml/CopyrightLink.qml" line="+26"/>
        <source>Quorvel Version %1, %2. Über Quorvel öffnen</source>
        <translation>Quorvel version %1, %2. Open About Quorvel</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Über Quorvel – Version und Anbieter</source>
        <translation>About Quorvel: version and vendor</translation>
    </message>
</context>
<context>
    <name>Dashboard</name>
    <message>
        <location filename="../../screens/dashboard/Dashboard.qml" line="+70"/>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Bereinigen, warten, aktuell halten, sauber entfernen – wähle einen Bereich.</source>
        <translation>Clean up, maintain, keep up to date, uninstall cleanly: choose a section.</translation>
    </message>
</context>
<context>
    <name>DashboardButton</name>
    <message>
        <location filename="../../app/qml/DashboardButton.qml" line="+22"/>
        <location line="+11"/>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Übersicht mit allen drei Bereichen</source>
        <translation>Overview of all three areas</translation>
    </message>
</context>
<context>
    <name>DashboardTile</name>
    <message>
        <location filename="../../screens/dashboard/DashboardTile.qml" line="+32"/>
        <source>%1: %2, %3</source>
        <translation>%1: %2, %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffnet den Bereich %1</source>
        <translation>Opens the %1 section</translation>
    </message>
</context>
<context>
    <name>DashboardView</name>
    <message>
        <location filename="../../screens/dashboard/DashboardModel.cpp" line="+116"/>
        <source>Arbeitsspeicher frei</source>
        <translation>memory free</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Apps installiert</source>
        <translation>apps installed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>aktiviert</source>
        <translation>enabled</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Für alle, die tiefer einsteigen</source>
        <translation>For everyone who digs deeper</translation>
    </message>
    <message>
        <location filename="../../screens/dashboard/DashboardTexts.cpp" line="+22"/>
        <source>Alles sauber</source>
        <translation>All clean</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>wird ermittelt …</source>
        <translation>calculating…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nichts Sicheres zu entfernen</source>
        <translation>nothing safe to remove</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>sicher bereinigen</source>
        <translation>safe to clean</translation>
    </message>
    <message numerus="yes">
        <location line="+13"/>
        <source>%n Updates</source>
        <translation>
            <numerusform>%n update</numerusform>
            <numerusform>%n updates</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht prüfbar</source>
        <translation>Not checkable</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keine Updates</source>
        <translation>No updates</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alles aktuell</source>
        <translation>All up to date</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 von %2 geprüft …</source>
        <translation>%1 of %2 checked…</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+3"/>
        <source>wird geprüft …</source>
        <translation>checking…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Prüfung ohne Ergebnis</source>
        <translation>Check returned no result</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>verfügbar</source>
        <translation>available</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>keine App ließ sich prüfen</source>
        <translation>no app could be checked</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n nicht prüfbar</source>
        <translation>
            <numerusform>%n not checkable</numerusform>
            <numerusform>%n not checkable</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>keine Updates verfügbar</source>
        <translation>no updates available</translation>
    </message>
</context>
<context>
    <name>DevBrowsers</name>
    <message>
        <location filename="../../devtools/DevBrowsers.cpp" line="+116"/>
        <source> und </source>
        <translation> and </translation>
    </message>
</context>
<context>
    <name>DevPorts</name>
    <message>
        <location filename="../../devtools/DevPorts.cpp" line="+86"/>
        <source>lsof ließ sich nicht starten.</source>
        <translation>lsof couldn’t be started.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>lsof hat nicht rechtzeitig geantwortet.</source>
        <translation>lsof did not answer in time.</translation>
    </message>
</context>
<context>
    <name>DevProcessCardModel</name>
    <message>
        <location filename="../../screens/developer/DevProcessCardModel.cpp" line="+87"/>
        <source>wird ausgeführt …</source>
        <translation>running …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>wartet auf deine Entscheidung</source>
        <translation>waiting for your decision</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>wird gemessen …</source>
        <translation>measuring …</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Vorgang schließen</source>
        <translation>Close process</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>DevProfiles</name>
    <message>
        <location filename="../../devtools/DevProfiles.cpp" line="+25"/>
        <location line="+46"/>
        <source>KI-Werkzeuge</source>
        <translation>AI Tools</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>Browser</source>
        <translation>Browsers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Helfer</source>
        <translation>Helpers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modelle</source>
        <translation>Models</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Projekt</source>
        <translation>Project</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Browser-Caches</source>
        <translation>Browser Caches</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DNS-Cache</source>
        <translation>DNS Cache</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Frisch starten</source>
        <translation>Fresh Start</translation>
    </message>
    <message>
        <location line="+90"/>
        <source>Profil</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>DevProfilesSettings</name>
    <message>
        <location filename="../../screens/settings/DevProfilesSettings.cpp" line="+205"/>
        <source>Neues Profil</source>
        <translation>New profile</translation>
    </message>
</context>
<context>
    <name>DevProjects</name>
    <message>
        <location filename="../../devtools/DevProjects.cpp" line="+129"/>
        <source>Xcode baut neu</source>
        <translation>Xcode rebuilds it</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>wird beim nächsten Lauf neu erzeugt</source>
        <translation>recreated on the next run</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Untersuchen</source>
        <translation>Examine</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Projektordner wählen. Quorvel sucht darin nur nach erzeugten Ordnern wie „node_modules“ – dein Quelltext wird nicht angefasst.</source>
        <translation>Choose a project folder. Quorvel only looks in it for generated folders like “node_modules”; your source code isn’t touched.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Der Benutzerordner selbst ist kein Projekt.</source>
        <translation>Your home folder itself isn’t a project.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nur Ordner in deinem Benutzerordner.</source>
        <translation>Only folders inside your home folder.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ ist einer deiner Standardordner – wähle das Projekt selbst.</source>
        <translation>“%1” is one of your standard folders. Choose the project itself.</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>„%1“ gehört zu einem anderen Projekt – nicht angerührt.</source>
        <translation>“%1” belongs to another project; left untouched.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>„%1“ ist jetzt ein Verweis auf einen anderen Ort – nicht angerührt.</source>
        <translation>“%1” now points to another place—left untouched.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>„%1“ ist nicht mehr da.</source>
        <translation>“%1” is no longer there.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+27"/>
        <source>„%1“ ist kein Ordner mehr – nicht angerührt.</source>
        <translation>“%1” is no longer a folder; left untouched.</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>„%1“ liegt nicht mehr sicher im Projekt – nicht angerührt.</source>
        <translation>“%1” is no longer safely inside the project; left untouched.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Neben „%1“ fehlt die Projektdatei – nicht angerührt.</source>
        <translation>The project file next to “%1” is missing; left untouched.</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+24"/>
        <source>„%1“ ließ sich nicht löschen: %2</source>
        <translation>“%1” couldn’t be deleted: %2</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>„%1“ hat sich seit der Suche verändert – nicht angerührt.</source>
        <translation>“%1” has changed since the scan—left untouched.</translation>
    </message>
</context>
<context>
    <name>DevTargets</name>
    <message>
        <location filename="../../devtools/DevTargets.cpp" line="+13"/>
        <source>KI-Werkzeuge</source>
        <translation>AI Tools</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Browser</source>
        <translation>Browsers</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Der Benutzerordner selbst kommt nicht in Frage.</source>
        <translation>Your home folder itself can’t be used.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nur Ordner in deinem Benutzerordner – alles andere rührt Quorvel nicht an.</source>
        <translation>Only folders inside your home folder; Quorvel doesn’t touch anything else.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>„%1“ ist einer deiner Standardordner – der kommt nicht in Frage.</source>
        <translation>“%1” is one of your standard folders, so it can’t be used.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder Einstellungen liegen.</source>
        <translation>This folder is protected; it may contain credentials or settings.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Nicht in Gebrauch – kein vollständiger Pfad.</source>
        <translation>Not in use—not a full path.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht in Gebrauch – %1</source>
        <translation>Not in use—%1</translation>
    </message>
</context>
<context>
    <name>DeveloperActions</name>
    <message>
        <location filename="../../devtools/DevCacheTools.cpp" line="+114"/>
        <location filename="../../devtools/DevProjectTool.cpp" line="+94"/>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Die Bereinigung arbeitet gerade schon – %1 wurde nicht geleert. Versuch es gleich noch einmal.</source>
        <translation>Cleanup is already running, so %1 wasn’t cleared. Try again in a moment.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source> Was nach der Frage dazukam oder sich seitdem geändert hat, blieb unberührt.</source>
        <translation> Whatever arrived after the question or has changed since was left untouched.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> Was auf einem anderen Volume darin liegt, blieb unberührt.</source>
        <translation> Whatever lies on another volume inside it was left untouched.</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+95"/>
        <location line="+49"/>
        <location filename="../../devtools/DeveloperActions.cpp" line="+140"/>
        <location line="+96"/>
        <location filename="../../devtools/DevProjectTool.cpp" line="-45"/>
        <source>Scannen</source>
        <translation>Scan</translation>
    </message>
    <message>
        <location line="-144"/>
        <location line="+146"/>
        <source>Browser schließen</source>
        <translation>Close browsers</translation>
    </message>
    <message>
        <location line="-146"/>
        <location line="+26"/>
        <location line="+69"/>
        <location line="+19"/>
        <source>Leeren</source>
        <translation>Empty</translation>
    </message>
    <message>
        <location line="-113"/>
        <source>Browser-Caches</source>
        <translation>Browser Caches</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+95"/>
        <location line="+54"/>
        <source>Sieht nach, was sich gefahrlos entfernen lässt …</source>
        <translation>Looking for what can be removed safely…</translation>
    </message>
    <message>
        <location line="-140"/>
        <location line="+3"/>
        <location line="+87"/>
        <location line="+2"/>
        <location line="+75"/>
        <location line="+2"/>
        <location filename="../../devtools/DevProjectTool.cpp" line="+10"/>
        <location line="+2"/>
        <source>nichts</source>
        <translation>nothing</translation>
    </message>
    <message>
        <location line="-167"/>
        <location line="+10"/>
        <location line="+194"/>
        <location filename="../../devtools/DeveloperActions.cpp" line="-75"/>
        <location line="+42"/>
        <location line="+43"/>
        <source>nicht nötig</source>
        <translation>not needed</translation>
    </message>
    <message>
        <location line="-202"/>
        <source>Die Zwischenspeicher der Browser sind bereits leer.</source>
        <translation>The browser caches are already empty.</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+89"/>
        <location line="+77"/>
        <source>%1 ließen sich leeren</source>
        <translation>%1 could be cleared</translation>
    </message>
    <message>
        <location line="-164"/>
        <source>Anmeldungen, Cookies, Verlauf und Lesezeichen bleiben.</source>
        <translation>Logins, cookies, history, and bookmarks stay.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+85"/>
        <source>%1 werden endgültig gelöscht. </source>
        <translation>%1 will be deleted permanently. </translation>
    </message>
    <message>
        <location line="-82"/>
        <source>%1 läuft gerade und hält %2 fest – ein offener Browser gibt seinen Zwischenspeicher nicht her. Quorvel schließt ihn wie mit ⌘Q; offene Tabs stellt er beim nächsten Start wieder her. Danach werden %3 endgültig gelöscht. </source>
        <translation>%1 is running and holding on to %2; an open browser won’t release its cache. Quorvel closes it as if with ⌘Q; it restores open tabs at its next launch. Then %3 will be deleted permanently. </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Nur die geschlossenen (%1)</source>
        <translation>Only the closed ones (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Schließen &amp; leeren</source>
        <translation>Close &amp; Empty</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+74"/>
        <location line="+89"/>
        <location filename="../../devtools/DevProjectTool.cpp" line="+22"/>
        <source>Abgebrochen – es wurde nichts gelöscht.</source>
        <translation>Canceled; nothing was deleted.</translation>
    </message>
    <message>
        <location line="-157"/>
        <location line="+26"/>
        <source>„Browser-Caches“</source>
        <translation>“Browser Caches”</translation>
    </message>
    <message>
        <location line="-17"/>
        <source>offen gelassen</source>
        <translation>left open</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+159"/>
        <source>Bittet %1 zu schließen …</source>
        <translation>Asking %1 to close…</translation>
    </message>
    <message>
        <location line="-155"/>
        <location line="+159"/>
        <source>%1 geschlossen</source>
        <translation>%1 closed</translation>
    </message>
    <message>
        <location line="-157"/>
        <location line="+159"/>
        <source>%1 blieb offen</source>
        <translation>%1 stayed open</translation>
    </message>
    <message>
        <location line="-146"/>
        <location line="+50"/>
        <source>%1 frei · %2 Zwischenspeicher geleert.</source>
        <translation>%1 freed · %2 caches cleared.</translation>
    </message>
    <message>
        <location line="-48"/>
        <source> %1 blieb offen – der Zwischenspeicher dort ist unberührt.</source>
        <translation> %1 stayed open; its cache is untouched.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>KI-Werkzeuge</source>
        <translation>AI Tools</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+77"/>
        <source>Hier ist gerade nichts, was sich gefahrlos entfernen ließe.</source>
        <translation>There’s nothing here right now that can be removed safely.</translation>
    </message>
    <message>
        <location line="-71"/>
        <source>Einstellungen, Verläufe und Projekte bleiben. Die Werkzeuge legen den Zwischenspeicher beim nächsten Start neu an.</source>
        <translation>Settings, histories, and projects stay. The tools recreate their caches at the next launch.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>„KI-Werkzeuge“</source>
        <translation>“AI Tools”</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>%1 – zusammen %2, endgültig gelöscht. Anmeldungen, Verläufe und Projekte bleiben.</source>
        <translation>%1: %2 in total, deleted permanently. Logins, histories, and projects stay.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source> %1 wird vorher geschlossen – wie mit ⌘Q, die Tabs kommen zurück.</source>
        <translation> %1 will be closed first, as if with ⌘Q; the tabs come back.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> %1 läuft und bleibt unberührt.</source>
        <translation> %1 is running and stays untouched.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Los</source>
        <translation>Go</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Eine andere Wartungsaufgabe läuft gerade.</source>
        <translation>Another maintenance task is running.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>vergessen</source>
        <translation>flushed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nicht geleert</source>
        <translation>not cleared</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nicht geleert – %1</source>
        <translation>not flushed: %1</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1 frei · %2 erledigt.</source>
        <translation>%1 freed · %2 done.</translation>
    </message>
    <message>
        <location filename="../../devtools/DeveloperActions.cpp" line="-186"/>
        <source>%1 Std.</source>
        <translation>%1 hr</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 Min.</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Trockenlauf</source>
        <translation>Dry Run</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trockenlauf: %1 – es wurde nichts verändert.</source>
        <translation>Dry run: %1; nothing was changed.</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+43"/>
        <location line="+53"/>
        <location line="+29"/>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location line="-124"/>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Fragt nach %1 …</source>
        <translation>Checking %1…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>nicht geprüft</source>
        <translation>not checked</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Ports ließen sich nicht prüfen. %1</source>
        <translation>The ports couldn’t be checked. %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>alle frei</source>
        <translation>all free</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auf %1 hört gerade nichts.</source>
        <translation>Nothing is listening on %1 right now.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 belegte Ports</source>
        <translation>%1 ports in use</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>„%1“ hört auf Port %2 und wird beendet. Es bekommt zuerst Gelegenheit aufzuräumen; ungesicherte Änderungen können verloren gehen.</source>
        <translation>“%1” is listening on port %2 and will be quit. It gets a chance to clean up first; unsaved changes may be lost.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> Weitere belegte Ports: %1.</source>
        <translation> Other ports in use: %1.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+82"/>
        <source>Abgebrochen – es läuft weiter.</source>
        <translation>Canceled; it keeps running.</translation>
    </message>
    <message>
        <location line="-61"/>
        <source>„%1“ hört nicht mehr auf Port %2 – es wurde nichts beendet.</source>
        <translation>“%1” no longer listens on port %2—nothing was ended.</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+60"/>
        <source>Bittet „%1“ aufzuräumen …</source>
        <translation>Asking “%1” to clean up…</translation>
    </message>
    <message>
        <location line="-53"/>
        <location line="+60"/>
        <source>beendet</source>
        <translation>quit</translation>
    </message>
    <message>
        <location line="-76"/>
        <location line="+17"/>
        <source>Port %1 ist frei.</source>
        <translation>Port %1 is free.</translation>
    </message>
    <message>
        <location line="-15"/>
        <location line="+17"/>
        <location line="+61"/>
        <source>läuft weiter</source>
        <translation>still running</translation>
    </message>
    <message>
        <location line="-59"/>
        <source>„%1“ ließ sich nicht beenden. Vielleicht gehört es nicht dir.</source>
        <translation>“%1” couldn’t be quit. Maybe it doesn’t belong to you.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Hängende Helfer</source>
        <translation>Stuck Helpers</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Sucht Hilfsprogramme ohne Fenster, die lange laufen …</source>
        <translation>Looking for windowless helpers that have been running a long time…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Es läuft kein Hilfsprogramm, das seit mehr als zehn Minuten ohne Fenster arbeitet.</source>
        <translation>No helper has been running without a window for more than ten minutes.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 gefunden</source>
        <translation>%1 found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 hängende Helfer</source>
        <translation>%1 stuck helpers</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ wird beendet – %2 · %3 Arbeitsspeicher · läuft seit %4. Das Programm bekommt zuerst Gelegenheit aufzuräumen.</source>
        <translation>“%1” will be quit: %2 · %3 memory · running for %4. The app gets a chance to clean up first.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source> Weitere: %1.</source>
        <translation> Others: %1.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>%1 Arbeitsspeicher frei – „%2“ wurde beendet.</source>
        <translation>%1 memory freed; “%2” was quit.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ ließ sich nicht beenden.</source>
        <translation>“%1” couldn’t be quit.</translation>
    </message>
    <message>
        <location filename="../../devtools/DevProjectTool.cpp" line="-44"/>
        <source>Projekt aufräumen</source>
        <translation>Clean Up Project</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Projekt wählen</source>
        <translation>Choose Project</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+31"/>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Sucht erzeugte Ordner in „%1“ …</source>
        <translation>Looking for generated folders in “%1”…</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>In diesem Projekt liegt nichts Erzeugtes, das sich entfernen ließe.</source>
        <translation>There’s nothing generated in this project that could be removed.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 in %2 Ordnern</source>
        <translation>%1 in %2 folders</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 in %2 erzeugten Ordnern werden endgültig gelöscht. Dein Quelltext bleibt – jeder dieser Ordner lässt sich mit einem Befehl neu erzeugen:</source>
        <translation>%1 in %2 generated folders will be deleted permanently. Your source code stays; each of these folders can be recreated with one command:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>
… und %1 weitere</source>
        <translation>
… and %1 more</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>%1 frei · %2 Ordner entfernt.</source>
        <translation>%1 freed · %2 folders removed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> %1 ließen sich nicht entfernen.</source>
        <translation> %1 couldn’t be removed.</translation>
    </message>
</context>
<context>
    <name>DeveloperViewModel</name>
    <message>
        <location filename="../../screens/developer/DeveloperViewModel.cpp" line="+55"/>
        <source>Werkzeuge für die Arbeit mit KI und Code.</source>
        <translation>Tools for working with AI and code.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Wer hört auf %1? Beendet wird nur ein Programm, das dir selbst gehört.</source>
        <translation>Who is listening on %1? Only a program that belongs to you is ended.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Node, Python, Sprachserver und Playwright ohne Fenster, die seit mehr als zehn Minuten laufen.</source>
        <translation>Node, Python, language servers and Playwright without a window that have been running for more than ten minutes.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Scannen</source>
        <translation>Scan</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frisch starten</source>
        <translation>Fresh start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Browser-Caches, Zwischenspeicher der KI-Werkzeuge und DNS-Cache in einem Zug – vor dem nächsten Testlauf.</source>
        <translation>Browser caches, AI tool caches and the DNS cache in one go—before the next test run.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>KI-Werkzeuge</source>
        <translation>AI tools</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher von Claude Code, Claude, Cursor, Windsurf, Visual Studio Code und Zed. Einstellungen, Verläufe und Projekte bleiben.</source>
        <translation>Caches of Claude Code, Claude, Cursor, Windsurf, Visual Studio Code and Zed. Settings, histories and projects stay.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Browser-Caches</source>
        <translation>Browser caches</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher aller installierten Browser, je Profil. Anmeldungen, Cookies, Verlauf und Lesezeichen bleiben.</source>
        <translation>Caches of all installed browsers, per profile. Logins, cookies, history and bookmarks stay.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hängende Helfer</source>
        <translation>Hanging helpers</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Projekt aufräumen</source>
        <translation>Clean up project</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erzeugte Ordner eines Projekts: node_modules, target, dist, Pods, DerivedData. Der Quelltext bleibt – jeder Ordner lässt sich mit einem Befehl neu erzeugen.</source>
        <translation>Generated folders of a project: node_modules, target, dist, Pods, DerivedData. The source code stays—every folder can be recreated with one command.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Projekt wählen …</source>
        <translation>Choose project …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lokale Sprachmodelle</source>
        <translation>Local language models</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ollama, LM Studio und Hugging Face. Entfernt wird in „Bereinigen“ – dort siehst du jedes Modell einzeln mit seiner Größe.</source>
        <translation>Ollama, LM Studio and Hugging Face. Removal happens in “Cleanup”—there you see every model on its own with its size.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>In Bereinigen zeigen</source>
        <translation>Show in Cleanup</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Aufräumen</source>
        <translation>Clean up</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Laufende Programme</source>
        <translation>Running programs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Große Brocken</source>
        <translation>Big chunks</translation>
    </message>
</context>
<context>
    <name>DialogRequest</name>
    <message>
        <location filename="../../screens/common/DialogRequest.cpp" line="+11"/>
        <location line="+71"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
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
        <location filename="../../platform/core/FdWalk.cpp" line="+53"/>
        <source>%1: wurde während der Arbeit verändert</source>
        <translation>%1: was changed while being worked on</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>„%1“ liegt auf einem anderen Volume und bleibt unberührt.</source>
        <translation>“%1” is on another volume and is left untouched.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1: für den Benutzer nicht lesbar</source>
        <translation>%1: not readable for the user</translation>
    </message>
    <message>
        <location filename="../../platform/core/FdWalkDetail.cpp" line="+29"/>
        <source>%1: zu tief verschachtelte Ordner</source>
        <translation>%1: folders nested too deeply</translation>
    </message>
</context>
<context>
    <name>FeedLimits</name>
    <message>
        <location filename="../../updates/FeedLimits.cpp" line="+9"/>
        <source>Der Update-Feed der App ist tiefer als %L1 Ebenen verschachtelt und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed is nested deeper than %L1 levels and was not read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Update-Feed der App hat mehr als %L1 Einträge und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed has more than %L1 entries and was not read.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Der Update-Feed der App enthält einen Wert mit mehr als %L1 Zeichen und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed contains a value with more than %L1 characters and was not read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Update-Feed der App enthält mehr als %L1 Zeichen an Angaben und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed contains more than %L1 characters of data and was not read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Update-Feed der App enthält einen Abschnitt von mehr als %L1 MB am Stück und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed contains a single section of more than %L1 MB and was not read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Update-Feed der App enthält ein Element mit mehr als %L1 Attributen und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed contains an element with more than %L1 attributes and was not read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Update-Feed der App bringt eigene Deklarationen (Entitäten) mit und wurde nicht gelesen.</source>
        <translation>The app&apos;s update feed brings declarations of its own (entities) and was not read.</translation>
    </message>
</context>
<context>
    <name>FloatingNotice</name>
    <message>
        <location filename="../../ui-kit/FloatingNotice.cpp" line="+353"/>
        <source>So sieht eine Meldung aus</source>
        <translation>This is what a notice looks like</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hier erscheinen Hinweise beim Beenden mit ⌘Q und nach der Update-Suche über die Menüleiste.</source>
        <translation>Notices appear here when you quit with ⌘Q and after checking for updates from the menu bar.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alles klar</source>
        <translation>Got It</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Quorvel Meldung</source>
        <translation>Quorvel Notice</translation>
    </message>
</context>
<context>
    <name>Format</name>
    <message>
        <location filename="../../ui-kit/Format.cpp" line="+144"/>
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
    <name>FreezeNotice</name>
    <message>
        <location filename="../../ui-kit/FreezeNotice.cpp" line="+90"/>
        <source>Quorvel Laufwerksprüfung</source>
        <translation>Quorvel Disk Check</translation>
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
    <name>GearButton</name>
    <message>
        <location filename="../../app/qml/GearButton.qml" line="+26"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Einstellungen (⌘,)</source>
        <translation>Settings (⌘,)</translation>
    </message>
</context>
<context>
    <name>HelpBook</name>
    <message>
        <location filename="../../screens/help/HelpBook.cpp" line="+49"/>
        <source>Erste Schritte</source>
        <translation>Getting Started</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Das Dashboard zeigt die aktuellen Zahlen jedes Bereichs und darunter, wie viel Platz Quorvel auf diesem Mac bisher freigegeben hat.</source>
        <translation>The Dashboard shows the current figures for each section and, below them, how much space Quorvel has freed on this Mac so far.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Grundsatz</source>
        <translation>The Principle</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Direkt vor dem Löschen wird jeder Eintrag noch einmal geprüft. Was dann in Benutzung ist oder sich verändert hat, bleibt unangetastet.</source>
        <translation>Each item is checked once more right before it’s deleted. Anything that’s in use or has changed by then stays untouched.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Bereinigen</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„Jetzt prüfen“ durchsucht die eingeschalteten Bereiche. Jeder Eintrag zeigt Ort, Größe und einen Status.</source>
        <translation>“Check Now” searches the areas that are switched on. Every entry shows its place, size and a status.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die drei Status</source>
        <translation>The Three Statuses</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>sicher – kann weg, wird von der App bei Bedarf neu angelegt. Diese Einträge sind vorausgewählt.</source>
        <translation>safe: can go; the app recreates it when needed. These items are preselected.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>prüfen – kann weg, muss aber nicht. Quorvel wählt hier nichts vor; sieh dir den Eintrag an.</source>
        <translation>review: can go, but doesn’t have to. Quorvel preselects nothing here; take a look at the item.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>gesperrt – wird gerade benutzt oder gehört zu einem laufenden Programm. Quorvel fasst es nicht an.</source>
        <translation>locked: in use right now or part of a running app. Quorvel doesn’t touch it.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Papierkorb oder endgültig</source>
        <translation>Trash or Permanent Deletion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher, temporäre Dateien und Protokolle werden endgültig gelöscht – im Papierkorb würden sie weiter Platz belegen.</source>
        <translation>Caches, temporary files, and logs are deleted permanently—in the Trash they’d keep taking up space.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dokumente, Downloads, Installationsdateien und große Dateien landen im Papierkorb. Solange du ihn nicht leerst, lässt sich alles zurückholen.</source>
        <translation>Documents, downloads, installers, and large files go to the Trash. Until you empty it, everything can be restored.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Welche Bereiche geprüft werden und ab welchem Alter, stellst du unter Einstellungen › Bereinigen ein.</source>
        <translation>Which areas are checked, and from what age on, is set in Settings › Cleanup.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wartung</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Jede Aufgabe lässt sich einzeln starten, oder alle nacheinander mit einem Klick.</source>
        <translation>Every task can be started on its own, or all of them one after another with a single click.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Prüfung des Startlaufwerks liest nur – sie verändert nichts.</source>
        <translation>Checking the startup disk only reads—it changes nothing.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einige Aufgaben brauchen Administratorrechte. Ist der Hilfsdienst freigegeben, laufen sie ohne Passwortabfrage – sonst fragt macOS wie gewohnt nach.</source>
        <translation>Some tasks need administrator privileges. If the helper is approved, they run without asking for a password; otherwise macOS asks as usual.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel sucht neue Versionen deiner installierten Programme im App Store, bei den Update-Servern der Hersteller und in der Homebrew-Datenbank.</source>
        <translation>Quorvel looks for new versions of your installed apps in the App Store, on the developers’ update servers, and in the Homebrew database.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Gefragt werden dieselben Stellen, die die Programme auch selbst fragen. Beta- und Testversionen werden nie angeboten.</source>
        <translation>It asks the same sources the apps themselves use. Beta and test versions are never offered.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vor jeder Installation wird gesichert</source>
        <translation>A Backup Before Every Installation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bevor die neue Version an ihren Platz kommt, legt Quorvel die bisherige beiseite. Geht etwas schief, kommt die alte Version von selbst zurück.</source>
        <translation>Before the new version takes its place, Quorvel sets the previous one aside. If anything goes wrong, the old version comes back on its own.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unter „Gerade aktualisiert“ kannst du 24 Stunden lang von Hand zur vorherigen Version zurückkehren.</source>
        <translation>Under “Just Updated” you can go back to the previous version by hand for 24 hours.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Programme, die Setapp, Adobe Creative Cloud oder die JetBrains Toolbox verwalten, aktualisiert Quorvel nicht selbst, sondern öffnet ihren Manager – daran vorbei zu arbeiten, würde mehr kaputt machen als helfen.</source>
        <translation>Apps managed by Setapp, Adobe Creative Cloud or the JetBrains Toolbox are not updated by Quorvel itself; it opens their manager instead—working around it would break more than it helps.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Deinstallieren</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wähle links ein Programm, und Quorvel zeigt rechts alles, was dazugehört: Einstellungen, Caches, Container, Protokolle und weitere Reste, die der Papierkorb übersehen würde.</source>
        <translation>Choose an app on the left, and Quorvel shows on the right everything that belongs to it: settings, caches, containers, logs and other leftovers the Trash would miss.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Einträge, bei denen die Zuordnung nicht eindeutig ist, sind als „vermutlich“ gekennzeichnet und nie vorausgewählt.</source>
        <translation>Items that can’t be matched with certainty are marked “likely” and are never preselected.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Entfernt wird erst, wenn das Programm wirklich beendet ist.</source>
        <translation>Nothing is removed until the app has really quit.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unter Einstellungen › Deinstallieren legst du fest, ob alles in den Papierkorb wandert oder sofort endgültig gelöscht wird. Über den Papierkorb lässt sich eine Entfernung rückgängig machen.</source>
        <translation>In Settings › Uninstall you choose whether everything goes to the Trash or is deleted permanently right away. Via the Trash, a removal can be undone.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mavrix</source>
        <translation>Mavrix</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Erweiterung für alle, die tiefer einsteigen: Mavrix räumt dort auf, wo es von Hand mühsam ist – Caches von Browsern und KI-Werkzeugen, erzeugte Ordner in Projekten, belegte Ports und hängende Hilfsprogramme.</source>
        <translation>The extension for those who want to go deeper: Mavrix cleans up where it’s tedious by hand—caches of browsers and AI tools, generated folders in projects, ports in use, and stuck helper processes.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Jeder Durchgang spart Zeit, und du siehst vorher, was passieren würde. Nichts davon startet ohne deine Zustimmung.</source>
        <translation>Every run saves time, and you see beforehand what would happen. None of it starts without your consent.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>So läuft ein Werkzeug ab</source>
        <translation>How a Tool Works</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jedes Werkzeug beginnt mit dem Schritt „Scannen“: Er misst nur und löscht nichts. Danach zeigt eine Karte, was gefunden wurde, und fragt einmal, ob es weitergehen soll.</source>
        <translation>Every tool begins with the “Scan” step: it only measures and deletes nothing. A card then shows what was found and asks once whether to continue.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Erst nach deinem Ja wird gearbeitet. Die Karte bleibt stehen, bis du „Fertig“ drückst – du siehst das Ergebnis in Ruhe.</source>
        <translation>Work starts only after your yes. The card stays until you press “Done”—you can look at the result at your leisure.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jeder Schritt wird abgehakt, auch wenn es nichts zu tun gab: Ein gefüllter Haken heißt erledigt, ein offener Haken heißt angesehen, aber nichts zu tun, ein Strich heißt nicht ausgeführt.</source>
        <translation>Every step is ticked off, even when there was nothing to do: a filled tick means done, an open tick means looked at but nothing to do, a dash means not run.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Welche Kacheln dort liegen und in welcher Reihenfolge, bestimmst du selbst. Das runde Zahnrad neben „Mavrix“ führt direkt zu den Einstellungen, und während du dort änderst, öffnet sich das Fenster und zeigt, was wo liegt.</source>
        <translation>You decide which tiles are there and in which order. The round gear next to “Mavrix” leads straight to the settings, and while you change them, the window opens and shows what sits where.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Jede Kachel kann ein Tastenkürzel bekommen. Es wirkt systemweit und braucht mindestens eine Sondertaste (⌘, ⌥, ⌃ oder ⇧); das Werkzeug fragt trotzdem wie immer nach.</source>
        <translation>Every tile can get a keyboard shortcut. It works system-wide and needs at least one modifier key (⌘, ⌥, ⌃ or ⇧); the tool still asks as always.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Unter Einstellungen › Mavrix steht für jedes Ziel, an welchen Orten Quorvel nachsieht – und jedes lässt sich einzeln abschalten.</source>
        <translation>Settings › Mavrix lists for every target the places where Quorvel looks—and each one can be switched off on its own.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eigene Ordner kannst du hinzufügen; „KI-Werkzeuge“ leert sie dann mit. Standardordner wie Dokumente oder Schreibtisch nimmt Quorvel nicht an, ebenso wenig Ordner, in denen Zugangsdaten liegen könnten.</source>
        <translation>You can add folders of your own; “AI Tools” then empties them too. Quorvel does not take standard folders such as Documents or Desktop, nor folders that might hold credentials.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Einstellen lassen sich auch die beobachteten Ports, ab wann ein Hilfsprogramm als hängend gilt, die Profile, die Kacheln und die Tastenkürzel. Das Protokoll liegt in ~/Library/Logs/Quorvel/Mavrix.log und bleibt auf deinem Mac. Es hält fest, was jedes Werkzeug gefragt und getan hat – mit den Namen der Programme, die beendet werden sollten, und beim Projekt-Aufräumen mit den Pfaden der Ordner, die gelöscht werden sollten.</source>
        <translation>You can also set the watched ports, when a helper counts as hanging, the profiles, the tiles and the shortcuts. The log lies in ~/Library/Logs/Quorvel/Mavrix.log and stays on your Mac. It records what each tool asked and did—with the names of the programs that were to be quit and, for a project clean-up, the paths of the folders that were to be deleted.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Nur nötig, damit „In der App aktualisieren“ den Menüpunkt „Nach Updates suchen“ im anderen Programm direkt öffnen kann.</source>
        <translation>Only needed so that “Update in App” can open the “Check for Updates” menu item in the other app directly.</translation>
    </message>
    <message>
        <location line="-69"/>
        <source>Mit dem Trockenlauf (Einstellungen › Mavrix) misst jedes Werkzeug und zeigt, was es tun würde. Dann wird nichts gefragt und nichts gelöscht.</source>
        <translation>With Dry Run (Settings › Mavrix), every tool measures and shows what it would do. Nothing is asked and nothing is deleted.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Werkzeuge</source>
        <translation>The Tools</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frisch starten: Browser-Caches, Caches der KI-Werkzeuge und der DNS-Cache in einem Rutsch. Es ist ein Profil, das du ändern kannst, und du kannst weitere Profile anlegen.</source>
        <translation>Fresh Start: browser caches, AI tool caches and the DNS cache in one go. It is a profile you can change, and you can create more profiles.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>KI-Werkzeuge: leert die Caches von Claude Code, Claude, Cursor, Windsurf, Visual Studio Code und Zed. Einstellungen, Verläufe und Projekte bleiben.</source>
        <translation>AI Tools: clears the caches of Claude Code, Claude, Cursor, Windsurf, Visual Studio Code, and Zed. Settings, histories, and projects stay.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Browser: leert die Caches aller installierten Browser, für jedes Profil. Laufende Browser geben ihren Cache nicht frei – deshalb fragt Quorvel, ob sie vorher höflich beendet werden sollen, wie mit ⌘Q.</source>
        <translation>Browsers: clears the caches of all installed browsers, for every profile. Running browsers don’t release their cache—so Quorvel asks whether to quit them politely first, as with ⌘Q.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ports: zeigt, welches Programm auf einem beobachteten Port lauscht (vorgegeben: 3000, 5173, 8080 und 8000), und beendet es auf Wunsch. Beendet wird nur ein Programm, das dir gehört.</source>
        <translation>Ports: shows which app is listening on a watched port (by default 3000, 5173, 8080, and 8000) and quits it if you wish. Only an app that belongs to you is quit.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Helfer: findet Hilfsprogramme ohne Fenster, die länger als zehn Minuten laufen (Node, Python, Language Server, Playwright), und beendet sie auf Wunsch. Die Minuten sind eine Einstellung.</source>
        <translation>Helpers: finds helper programs without a window that have run for more than ten minutes (Node, Python, language servers, Playwright) and quits them on request. The minutes are a setting.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Projekt aufräumen: Du wählst einen Projektordner und siehst die erzeugten Ordner darin (node_modules, target, dist, Pods, DerivedData). Der Quelltext bleibt, und jeder dieser Ordner lässt sich mit einem Befehl neu erzeugen.</source>
        <translation>Clean Up Project: you choose a project folder and see the generated folders in it (node_modules, target, dist, Pods, DerivedData). The source code stays, and each of these folders can be regenerated with one command.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lokale Sprachmodelle: Modelle von Ollama, LM Studio und Hugging Face stehen unter „Bereinigen“, jedes mit seiner Größe, und werden nur dort entfernt.</source>
        <translation>Local language models: models of Ollama, LM Studio and Hugging Face are listed under “Cleanup”, each with its size, and are removed only there.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Im Menüleistenfenster</source>
        <translation>In the Menu Bar Window</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Bereiche beim Bereinigen</source>
        <translation>Areas in Cleanup</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einige Bereiche beim Bereinigen gehören ebenfalls zur Erweiterung – Entwicklerdaten (Xcode), Browser-Caches, KI-Werkzeuge und lokale Modelle. Sie stehen dort als eigener Block unter den anderen.</source>
        <translation>Some cleanup areas belong to the add-on too—developer data (Xcode), browser caches, AI tools and local models. They stand there as a block of their own below the others.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Diese Bereiche lassen sich wie alle anderen ein- und ausschalten; vorausgewählt wird nur, was sich gefahrlos neu anlegen lässt.</source>
        <translation>These areas can be switched on and off like all the others; only what can safely be created again is preselected.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Selbst bestimmen</source>
        <translation>You’re in Control</translation>
    </message>
    <message>
        <location line="-112"/>
        <source>Quorvel schafft Platz, hält deinen Mac in Ordnung, findet Updates für deine Programme und entfernt Apps samt ihren Resten. Die fünf Bereiche wählst du links aus.</source>
        <translation>Quorvel frees up space, keeps your Mac in order, finds updates for your apps, and removes apps along with their leftovers. Choose one of the five sections on the left.</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>Einmal am Tag sieht Quorvel auf %1 nach einer neuen Version und zeigt dir, was sich geändert hat. Alles dazu findest du unter Einstellungen › Über.</source>
        <translation>Once a day Quorvel looks on %1 for a new version and shows you what has changed. You find everything about it in Settings › About.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>In diesem Build ist keine Update-Adresse hinterlegt: Quorvel sucht nicht selbst nach neuen Versionen. Neue Versionen gibt es auf %1; alles dazu findest du unter Einstellungen › Über.</source>
        <translation>This build has no update address: Quorvel does not look for new versions itself. New versions are available on %1; you find everything about it in Settings › About.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Quorvel prüft lieber einmal zu viel als einmal zu wenig. Vorausgewählt ist nur, was eindeutig entbehrlich ist. Alles andere bleibt ohne Haken – du entscheidest.</source>
        <translation>Quorvel would rather check once too often than once too rarely. Only what’s clearly unnecessary is preselected. Everything else is left unchecked—you decide.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Zur Wartung gehören die Aufgaben, die macOS selbst mitbringt: Arbeitsspeicher freigeben, löschbaren Speicher freigeben, DNS-Cache leeren, Spotlight neu aufbauen, Vorschaubilder erneuern, das Menü „Öffnen mit“ reparieren und das Startlaufwerk prüfen.</source>
        <translation>Maintenance covers the tasks macOS itself provides: free up memory, free up purgeable space, flush the DNS cache, rebuild Spotlight, renew thumbnails, repair the “Open With” menu, and check the startup disk.</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Die Werkzeuge liegen als Kacheln im Fenster des Menüleistensymbols – das Hauptfenster muss dafür nicht offen sein. Ein Durchgang erscheint an der Stelle der Kacheln, ohne Wechsel zwischen Fenstern und Mitteilungen.</source>
        <translation>The tools sit as tiles in the menu bar icon’s window—the main window doesn’t have to be open. A run appears in place of the tiles, with no switching between windows and notifications.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Was nie angefasst wird</source>
        <translation>What’s Never Touched</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anmeldungen, Passwörter, Cookies, Verläufe und Lesezeichen der Browser bleiben unberührt – geleert werden nur Zwischenspeicher.</source>
        <translation>Browser logins, passwords, cookies, histories, and bookmarks stay untouched—only caches are cleared.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zugangsdaten von Entwicklerwerkzeugen, der Schlüsselbund und dein Quelltext werden nicht angefasst.</source>
        <translation>Developer tool credentials, the keychain, and your source code aren’t touched.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Browser beendet Quorvel nur höflich, wie mit ⌘Q, und lässt ihnen Zeit zum Aufräumen; ein Browser, der weiterläuft, wird nicht gezwungen. Programme auf Ports und hängende Helfer bekommen zuerst dieselbe höfliche Bitte und drei Sekunden Zeit. Laufen sie danach noch, werden sie hart beendet – aber nur, solange sie dir gehören und noch dasselbe Programm sind wie beim Scannen.</source>
        <translation>Quorvel quits browsers only politely, as with ⌘Q, and gives them time to clean up; a browser that keeps running isn’t forced. Apps on ports and stuck helpers first get the same polite request and three seconds. If they’re still running after that, they’re force-quit—but only as long as they belong to you and are still the same program as during the scan.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Berechtigungen</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Festplattenvollzugriff</source>
        <translation>Full Disk Access</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ohne ihn kann Quorvel den Papierkorb, die Caches mancher Programme und weitere geschützte Orte nicht prüfen. Du schaltest ihn unter Systemeinstellungen › Datenschutz &amp; Sicherheit ein – Quorvel steht dort schon in der Liste.</source>
        <translation>Without it, Quorvel can’t check the Trash, the caches of some apps, and other protected locations. Turn it on in System Settings › Privacy &amp; Security—Quorvel is already in the list there.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Hilfsdienst</source>
        <translation>Helper</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einmalig freigegeben, erledigt er die Schritte, die Administratorrechte brauchen – ohne dass du jedes Mal dein Passwort eingibst.</source>
        <translation>Once approved, it handles the steps that need administrator privileges—without you entering your password every time.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Er führt nur feste Schritte aus, prüft jeden Pfad selbst noch einmal und nimmt Aufträge nur von der signierten App an. Einen Befehl, der beliebige Anweisungen ausführt, gibt es nicht.</source>
        <translation>It runs only fixed steps, checks every path again itself, and accepts requests only from the signed app. There’s no command that runs arbitrary instructions.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Bedienungshilfen</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Es öffnet sich in deinem Browser und lädt nichts aus dem Netz nach.</source>
        <translation>It opens in your browser and loads nothing from the network.</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Quorvel aktuell halten</source>
        <translation>Keeping Quorvel Up to Date</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jede Version ist von PELKAM signiert. Quorvel installiert nur, was diese Prüfung besteht.</source>
        <translation>Every version is signed by PELKAM. Quorvel installs only what passes this check.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mit „Beta-Versionen erhalten“ bekommst du neue Fassungen früher. Sie können mehr Fehler enthalten – dafür ist die Beta da.</source>
        <translation>With “Receive beta versions” you get new releases earlier. They may contain more bugs—that is what the beta is for.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Deine Version steht unten links im Fenster und unter Einstellungen › Über. Nenne sie bitte, wenn du uns schreibst.</source>
        <translation>Your version is shown at the bottom left of the window and in Settings › About. Please mention it when you write to us.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Deine Daten</source>
        <translation>Your Data</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deine Dateien, Dateinamen und deine Nutzung verlassen diesen Mac nicht. Es gibt kein Tracking und keine Werbung.</source>
        <translation>Your files, file names, and usage never leave this Mac. There’s no tracking and no advertising.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nach außen verbindet sich Quorvel nur, um nach einer neuen Version von sich selbst zu sehen und um nach Updates deiner Programme zu fragen.</source>
        <translation>Quorvel connects to the outside only to check for a new version of itself and to ask about updates for your apps.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Einzelheiten stehen in der Datenschutzerklärung, die du unter Einstellungen › Über erreichst.</source>
        <translation>Details are in the privacy policy, which you reach in Settings › About.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Prozess-Handbuch</source>
        <translation>Process Handbook</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das Prozess-Handbuch erklärt Schritt für Schritt, wie jeder Vorgang in Quorvel abläuft: was ihn startet, was geprüft wird, was sich ändert, was nie angefasst wird und was im Protokoll landet.</source>
        <translation>The Process Handbook explains step by step how each operation in Quorvel works: what starts it, what’s checked, what changes, what’s never touched, and what ends up in the log.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Es nennt die Wartungsbefehle, die Ordner jedes Bereichs, die Prüfungen vor dem Löschen, die Sicherung bei Updates, die Netzwerkverbindungen und die Dateien, die Quorvel selbst anlegt – dazu Befehle, mit denen du alles selbst nachprüfen kannst.</source>
        <translation>It lists the maintenance commands, the folders of each area, the checks before deleting, the backup during updates, the network connections, and the files Quorvel creates itself—plus commands you can use to verify everything yourself.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Quorvel entfernen</source>
        <translation>Removing Quorvel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Du startest das Entfernen unter Einstellungen › Über mit „Entfernen …“. Vorher zeigt Quorvel genau, was es mitnimmt: sich selbst, die Einstellungen, Sicherungen, Protokolle, die Statistik, den Hilfsdienst und die Berechtigungen.</source>
        <translation>You start the removal in Settings › About with “Remove…”. Beforehand Quorvel shows exactly what it takes along: itself, the settings, backups, logs, the statistics, the helper service and the permissions.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Startet Quorvel nicht mehr, tut das Skript „uninstall_quorvel.sh“ in Quorvel.app/Contents/Resources dasselbe; mit --dry-run zeigt es vorher nur, was es mitnehmen würde.</source>
        <translation>If Quorvel no longer starts, the script “uninstall_quorvel.sh” in Quorvel.app/Contents/Resources does the same; with --dry-run it only shows what it would take along.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Noch Fragen?</source>
        <translation>Any Questions?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schreib uns: Dorthin gehen alle Fragen, Fehlerberichte und Rückmeldungen zu Quorvel.</source>
        <translation>Write to us: all questions, bug reports, and feedback about Quorvel go there.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hilfreich sind: dein Mac-Modell, die macOS-Version, die Version von Quorvel und was du gerade gemacht hast, als es hakte.</source>
        <translation>Helpful details: your Mac model, the macOS version, the Quorvel version, and what you were doing when the problem occurred.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Marken</source>
        <translation>Trademarks</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel ist ein unabhängiges Produkt von PELKAM und steht in keiner Verbindung zu Apple Inc. Apple prüft, unterstützt und empfiehlt es nicht.</source>
        <translation>Quorvel is an independent product of PELKAM and is not affiliated with Apple Inc. Apple does not review, endorse, or recommend it.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad und Siri sind Marken von Apple Inc., eingetragen in den USA und weiteren Ländern und Regionen. Sie werden nur genannt, um zu beschreiben, womit Quorvel arbeitet.</source>
        <translation>Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad, and Siri are trademarks of Apple Inc., registered in the U.S. and other countries and regions. They are named only to describe what Quorvel works with.</translation>
    </message>
</context>
<context>
    <name>HelpViewModel</name>
    <message>
        <location filename="../../screens/help/HelpViewModel.cpp" line="+88"/>
        <source>Handbuch lässt sich nicht öffnen</source>
        <translation>The handbook cannot be opened</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auf diesem System ist kein Browser oder Programm zum Öffnen von Web-Seiten eingerichtet. Das Handbuch liegt hier: %1</source>
        <translation>This system has no browser or other program set up to open web pages. The handbook is here: %1</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <location filename="../../screens/help/HelpWindow.qml" line="+14"/>
        <source>Quorvel-Hilfe</source>
        <translation>Quorvel Help</translation>
    </message>
    <message>
        <location line="+200"/>
        <source>Handbuch öffnen</source>
        <translation>Open Handbook</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Öffnet das Prozess-Handbuch im Browser</source>
        <translation>Opens the Process Handbook in your browser</translation>
    </message>
</context>
<context>
    <name>HelperMessage</name>
    <message>
        <location filename="../../foundation/HelperMessage.cpp" line="+15"/>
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
        <source>Kein einzelner lokaler Schnappschuss</source>
        <translation>Not a single local snapshot</translation>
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
        <location line="+1"/>
        <source>Quelle wurde ausgetauscht</source>
        <translation>Source was replaced</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht ausgeführt: die Passwortabfrage nennt keinen gewöhnlichen Benutzer</source>
        <translation>Not carried out: the password prompt names no ordinary user</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht ausgeführt: der Benutzerordner gehört nicht zu diesem Benutzer</source>
        <translation>Not carried out: the home folder does not belong to this user</translation>
    </message>
    <message>
        <location line="+11"/>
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
        <location line="+1"/>
        <source>„%1“ liegt auf einem anderen Volume und bleibt unberührt.</source>
        <translation>“%1” is on another volume and is left untouched.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„%1“ ist ein eingehängter Ordner und bleibt unberührt.</source>
        <translation>“%1” is a mounted folder and is left untouched.</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Führt an einen geschützten Ort (%1)</source>
        <translation>Leads to a protected location (%1)</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>„%1“ ist eine eingehängte Datei und bleibt unberührt.</source>
        <translation>“%1” is a mounted file and is left untouched.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„%1“ bleibt unberührt: Ob dort etwas eingehängt ist, lässt sich hier nicht feststellen.</source>
        <translation>“%1” is left untouched: whether something is mounted there cannot be told here.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht ausgeführt: die Umgebung des Hilfsprogramms enthält %1</source>
        <translation>Not carried out: the helper program’s environment holds %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>„%1“ enthält einen eingehängten Ordner („%2“) und bleibt unberührt.</source>
        <translation>“%1” holds a mounted folder (“%2”) and is left untouched.</translation>
    </message>
</context>
<context>
    <name>HomebrewIndex</name>
    <message>
        <location filename="../../updates/HomebrewIndex.cpp" line="+352"/>
        <source>Die neueste Version (%1) gibt es nur für Macs mit Apple-Chip.</source>
        <translation>The latest version (%1) is only available for Macs with Apple silicon.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die neueste Version (%1) braucht macOS %2 oder neuer.</source>
        <translation>The latest version (%1) requires macOS %2 or later.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die neueste Version (%1) gibt es nur für Intel-Macs.</source>
        <translation>The latest version (%1) is only available for Intel Macs.</translation>
    </message>
</context>
<context>
    <name>InAppUpdateTrigger</name>
    <message>
        <location filename="../../updates/InAppUpdateTrigger.cpp" line="+24"/>
        <source>Die Freigabe „Bedienungshilfen“ gibt es nur auf dem Mac. Unter Linux öffnet Quorvel die App, und „Nach Updates suchen“ wählst du dort selbst.</source>
        <translation>The “Accessibility” permission exists only on the Mac. On Linux, Quorvel opens the app, and you choose “Check for Updates” there yourself.</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Die App hat keinen Menüpunkt „Nach Updates suchen“ – bitte in der App selbst nachsehen.</source>
        <translation>The app has no “Check for Updates” menu item. Please look in the app itself.</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>„%1“ ließ sich nicht öffnen.</source>
        <translation>“%1” couldn’t be opened.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Ohne die Berechtigung „Bedienungshilfen“ kann Quorvel den Menüpunkt nicht auslösen.</source>
        <translation>Without Accessibility permission, Quorvel can’t trigger the menu item.</translation>
    </message>
</context>
<context>
    <name>InfoAccordion</name>
    <message>
        <location filename="../../ui-kit/qml/InfoAccordion.qml" line="+39"/>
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
    <name>InstallCleanup</name>
    <message>
        <location filename="../../app/InstallCleanup.cpp" line="+101"/>
        <source>Quorvel läuft direkt aus der DMG</source>
        <translation>Quorvel is running directly from the DMG</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bitte Quorvel zuerst in den Ordner „Programme“ ziehen und von dort öffnen – sonst funktionieren Berechtigungen, Hilfsdienst und Updates nicht zuverlässig.</source>
        <translation>Please drag Quorvel to the Applications folder first and open it from there—otherwise permissions, the helper, and updates won’t work reliably.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Trotzdem fortfahren</source>
        <translation>Continue Anyway</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Quorvel ist installiert – die Installations-DMG wurde ausgeworfen.</source>
        <translation>Quorvel is installed—the installation DMG has been ejected.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <source>Installation abgeschlossen</source>
        <translation>Installation Complete</translation>
    </message>
    <message>
        <location line="-1"/>
        <location line="+14"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Die Datei „%1“ wird nicht mehr gebraucht. In den Papierkorb legen?</source>
        <translation>The file “%1” is no longer needed. Move it to the Trash?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>In den Papierkorb</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Behalten</source>
        <translation>Keep</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>„%1“ hat sich verändert, seit Quorvel gefragt hat, und bleibt, wo es ist.</source>
        <translation>“%1” has changed since Quorvel asked and stays where it is.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht in den Papierkorb gelegt</source>
        <translation>Not moved to the Trash</translation>
    </message>
</context>
<context>
    <name>InstalledApp</name>
    <message>
        <location filename="../../foundation/InstalledApp.cpp" line="+147"/>
        <source>App Store</source>
        <translation>App Store</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>von Apple</source>
        <translation>by Apple</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Aus dem Mac App Store installiert (erkannt am Kaufbeleg in der App). Updates kommen über den App Store; nach dem Deinstallieren lässt sie sich dort unter „Gekauft“ jederzeit wieder laden. Zum Entfernen fragt macOS meist nach deinem Admin-Passwort, weil App-Store-Apps dem System gehören.</source>
        <translation>Installed from the Mac App Store (identified by the purchase receipt in the app). Updates come through the App Store; after uninstalling, you can download it again there under “Purchased” at any time. To remove it, macOS usually asks for your administrator password because App Store apps belong to the system.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Über Setapp installiert. Setapp verwaltet Updates und Lizenz – nach dem Deinstallieren lässt sie sich dort wieder laden.</source>
        <translation>Installed through Setapp. Setapp manages updates and the license; after uninstalling, you can download it again there.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Mit Homebrew installiert. Nach dem Deinstallieren hier ggf. auch in Homebrew austragen: „brew uninstall --cask …“.</source>
        <translation>Installed with Homebrew. After uninstalling here, you may also want to remove it from Homebrew: “brew uninstall --cask …”.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>App von Apple. Lässt sich meist über den App Store wieder laden.</source>
        <translation>An Apple app. It can usually be downloaded again from the App Store.</translation>
    </message>
</context>
<context>
    <name>JobStripIconModel</name>
    <message>
        <location filename="../../screens/maintenance/JobStripIconModel.cpp" line="+29"/>
        <source>läuft mit (klicken zum Abwählen)</source>
        <translation>included (click to remove)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>läuft nicht mit (klicken zum Hinzufügen)</source>
        <translation>not included (click to add)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>wartet</source>
        <translation>waiting</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>läuft</source>
        <translation>running</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>erledigt</source>
        <translation>done</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>mit Problem</source>
        <translation>with a problem</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>angehalten</source>
        <translation>stopped</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>ausgewählt</source>
        <translation>selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>nicht ausgewählt</source>
        <translation>not selected</translation>
    </message>
</context>
<context>
    <name>KindFilter</name>
    <message>
        <location filename="../../screens/updates/KindFilter.qml" line="+30"/>
        <location line="+3"/>
        <source>Zeigen</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>Leftover</name>
    <message>
        <location filename="../../foundation/LeftoverRecord.cpp" line="+62"/>
        <source>Programm</source>
        <translation>App</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programmdaten</source>
        <translation>App Data</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Caches</source>
        <translation>Caches</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Container</source>
        <translation>Containers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fensterzustand</source>
        <translation>Window State</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Protokolle</source>
        <translation>Logs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Absturzberichte</source>
        <translation>Crash Reports</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Web-Daten und Cookies</source>
        <translation>Web Data and Cookies</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Skripte</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hintergrunddienste</source>
        <translation>Background Services</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hilfsprogramme mit Admin-Rechten</source>
        <translation>Privileged Helpers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Weitere installierte Dateien</source>
        <translation>Other Installed Files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Installationsbelege</source>
        <translation>Installation Receipts</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>sicher</source>
        <translation>certain</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>laut Beleg</source>
        <translation>per receipt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>vermutlich</source>
        <translation>likely</translation>
    </message>
</context>
<context>
    <name>LeftoverFinder</name>
    <message>
        <location filename="../../apps/LeftoverReceipts.cpp" line="+178"/>
        <source>Beleg des Installationspakets %1 – wird aus der Paketdatenbank ausgetragen</source>
        <translation>Receipt of installer package %1; it’s removed from the package database</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+39"/>
        <source>Laut Beleg %1 installiert</source>
        <translation>Installed according to receipt %1</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Ordner laut Beleg %1 von diesem Paket angelegt</source>
        <translation>Folder created by this package according to receipt %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ordner laut Beleg %1 angelegt; enthält außerdem Daten, die die App selbst abgelegt hat</source>
        <translation>Folder created according to receipt %1; also contains data the app stored itself</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Laut Beleg %1, aber ein gemeinsam nutzbares Framework</source>
        <translation>According to receipt %1, but a shareable framework</translation>
    </message>
    <message>
        <location filename="../../apps/LeftoverFinder.cpp" line="+87"/>
        <source>Das Programm selbst</source>
        <translation>The app itself</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>Wird vom Hintergrunddienst %1 gestartet</source>
        <translation>Launched by the background service %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source> (im Herstellerordner „%1“)</source>
        <translation> (in the developer folder “%1”)</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Absturzbericht von %1</source>
        <translation>Crash report from %1</translation>
    </message>
    <message>
        <location filename="../../apps/LeftoverMatch.cpp" line="+108"/>
        <location line="+71"/>
        <source>Name enthält die Bundle-ID %1</source>
        <translation>Name contains the bundle ID %1</translation>
    </message>
    <message>
        <location line="-66"/>
        <source>Gruppen-Container des Herstellers (Team %1)</source>
        <translation>The developer’s group container (Team %1)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Name stimmt mit „%1“ überein</source>
        <translation>Name matches “%1”</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Startet ein Programm aus %1</source>
        <translation>Launches an app from %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ist mit %1 verknüpft</source>
        <translation>Associated with %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Vom selben Hersteller (%1)</source>
        <translation>From the same developer (%1)</translation>
    </message>
</context>
<context>
    <name>LeftoverList</name>
    <message>
        <location filename="../../screens/uninstall/LeftoverList.qml" line="+27"/>
        <source>Von dieser App ist eine weitere Kopie installiert. Ihre Einstellungen und Daten werden noch gebraucht und deshalb nicht angezeigt – entfernt wird nur dieses Programm.</source>
        <translation>Another copy of this app is installed. Its settings and data are still needed and therefore not shown—only this program is removed.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Einträge mit „vermutlich“ passen nur dem Namen nach und sind deshalb nicht angehakt. Mit „Ordner ansehen“ kannst du den Inhalt prüfen, bevor du sie auswählst.</source>
        <translation>Items marked “likely” match by name only and are therefore not ticked. With “Show Folder” you can check their contents before you select them.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Endgültiges Löschen ist eingestellt: Ausgewählte Dateien lassen sich danach nicht wiederherstellen. Ändern unter Einstellungen › Deinstallieren.</source>
        <translation>Permanent deletion is set: selected files cannot be restored afterwards. Change it under Settings › Uninstall.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Gefundene Einträge</source>
        <translation>Items Found</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Alle Einträge an- oder abwählen – auch die mit „vermutlich“. Diese vorher mit „Ordner ansehen“ prüfen.</source>
        <translation>Select or deselect all items—including those marked “likely”. Check those first with “Show Folder”.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle auswählen</source>
        <translation>Select All</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Aktion</source>
        <translation>Action</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
</context>
<context>
    <name>LeftoverRow</name>
    <message>
        <location filename="../../screens/uninstall/LeftoverRow.qml" line="+115"/>
        <source>Zum Entfernen fragt macOS nach deinem Admin-Passwort – die Datei gehört dem System.</source>
        <translation>macOS asks for your admin password to remove it—the file belongs to the system.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Admin-Passwort nötig</source>
        <translation>Admin password needed</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Pfad kopieren</source>
        <translation>Copy Path</translation>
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
        <location line="+113"/>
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
    <name>MainWindow</name>
    <message>
        <location filename="../../app/qml/MainWindow.qml" line="+66"/>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Über Quorvel</source>
        <translation>About Quorvel</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nach Updates suchen …</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Einstellungen …</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel beenden</source>
        <translation>Quit Quorvel</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Fenster</source>
        <translation>Window</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel-Hilfe</source>
        <translation>Quorvel Help</translation>
    </message>
</context>
<context>
    <name>MainWindowModel</name>
    <message>
        <location filename="../../app/MainWindowModel.cpp" line="+93"/>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel – %1</source>
        <translation>Quorvel — %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Version %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
</context>
<context>
    <name>MaintenanceCard</name>
    <message>
        <location filename="../../screens/maintenance/MaintenanceCard.qml" line="+156"/>
        <source>Läuft …</source>
        <translation>Running …</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Wartet …</source>
        <translation>Waiting …</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MaintenanceCardModel</name>
    <message>
        <location filename="../../screens/maintenance/MaintenanceCardModel.cpp" line="+26"/>
        <source>Bei „Alle ausführen“ mitlaufen lassen</source>
        <translation>Include in “Run All”</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 bei „Alle ausführen“ einbeziehen</source>
        <translation>Include %1 in “Run All”</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Prüfung beenden – sie liest nur, am Laufwerk ändert sich nichts</source>
        <translation>End the check—it only reads, nothing on the disk changes</translation>
    </message>
</context>
<context>
    <name>MaintenanceCenter</name>
    <message>
        <location filename="../../maintenance/MaintenanceCenter.cpp" line="+59"/>
        <source>Arbeitsspeicher</source>
        <translation>Memory</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Löschbarer Speicher</source>
        <translation>Purgeable Space</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DNS-Cache</source>
        <translation>DNS Cache</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„Öffnen mit“-Menü reparieren</source>
        <translation>Repair “Open With” Menu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vorschaubilder</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spotlight neu aufbauen</source>
        <translation>Rebuild Spotlight</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laufwerk prüfen</source>
        <translation>Check Disk</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Arbeitsspeicher freigegeben</source>
        <translation>Memory freed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Speicher freigegeben</source>
        <translation>Space freed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DNS-Cache geleert</source>
        <translation>DNS cache flushed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„Öffnen mit“ repariert</source>
        <translation>“Open With” repaired</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vorschaubilder erneuert</source>
        <translation>Thumbnails renewed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spotlight-Neuaufbau gestartet</source>
        <translation>Spotlight rebuild started</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laufwerk in Ordnung</source>
        <translation>Disk OK</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Schnell</source>
        <translation>Quick</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gründlich</source>
        <translation>Thorough</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eigene</source>
        <translation>Custom</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nur Aufgaben, die Sekunden dauern und nichts verändern, was du bemerkst</source>
        <translation>Only tasks that take seconds and change nothing you’d notice</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle Aufgaben außer „Spotlight neu aufbauen“</source>
        <translation>All tasks except “Rebuild Spotlight”</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deine eigene Auswahl – Symbole unten oder Häkchen an den Karten</source>
        <translation>Your own selection: icons below or checkmarks on the cards</translation>
    </message>
    <message>
        <location filename="../../maintenance/MaintenanceDisk.cpp" line="+39"/>
        <source>Die Liste der lokalen Schnappschüsse hat sich geändert – es wurde nichts entfernt.</source>
        <translation>The list of local snapshots has changed—nothing was removed.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Quorvel möchte die lokalen Time-Machine-Schnappschüsse entfernen.</source>
        <translation>Quorvel wants to remove the local Time Machine snapshots.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Lokale Schnappschüsse entfernt</source>
        <translation>Local snapshots removed</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 sofort frei.</source>
        <translation>%1 freed right away.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kein zusätzlicher Platz sofort frei.</source>
        <translation>No additional space freed right away.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die übrigen %1 gibt macOS selbst frei, sobald Platz gebraucht wird.</source>
        <translation>macOS frees the remaining %1 itself as soon as space is needed.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Prüfung abgebrochen, bevor sie begonnen hat – es wurde nichts verändert.</source>
        <translation>Check canceled before it started; nothing was changed.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Prüfung abgebrochen – es wurde nichts verändert. Du kannst sie jederzeit neu starten.</source>
        <translation>Check canceled; nothing was changed. You can start it again at any time.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Keine Fehler gefunden – das Dateisystem des Startlaufwerks ist in Ordnung.</source>
        <translation>No errors found; the file system of the startup disk is OK.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Die Prüfung hat Fehler gefunden. Bitte sichere deine Daten (Time Machine) und repariere das Laufwerk mit dem Festplattendienstprogramm › Erste Hilfe – für das Startlaufwerk am besten im Wiederherstellungsmodus.</source>
        <translation>The check found errors. Please back up your data (Time Machine) and repair the disk with Disk Utility › First Aid; for the startup disk, preferably in macOS Recovery.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Quorvel möchte das Startlaufwerk prüfen (nur lesend).</source>
        <translation>Quorvel wants to check the startup disk (read-only).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Die Prüfung meldet Probleme oder ließ sich nicht abschließen (%1). Bitte sichere deine Daten (Time Machine) und prüfe das Laufwerk im Festplattendienstprogramm › Erste Hilfe.</source>
        <translation>The check reports problems or couldn’t be completed (%1). Please back up your data (Time Machine) and check the disk in Disk Utility › First Aid.</translation>
    </message>
    <message>
        <location filename="../../maintenance/MaintenanceJobs.cpp" line="+23"/>
        <source>Quorvel möchte den Arbeitsspeicher freigeben.</source>
        <translation>Quorvel wants to free up memory.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Arbeitsspeicher freigegeben – es war kaum etwas zwischengespeichert.</source>
        <translation>Memory freed; hardly anything was cached.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 Arbeitsspeicher freigegeben.</source>
        <translation>%1 of memory freed.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Quorvel möchte den DNS-Cache leeren.</source>
        <translation>Quorvel wants to flush the DNS cache.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DNS-Cache geleert – Adressen werden ab jetzt neu abgefragt.</source>
        <translation>DNS cache flushed; addresses will be looked up fresh from now on.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quorvel möchte den Spotlight-Index neu aufbauen.</source>
        <translation>Quorvel wants to rebuild the Spotlight index.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neuaufbau gestartet. macOS erledigt ihn jetzt selbst im Hintergrund – je nach Datenmenge bis zu einige Stunden; bis dahin findet die Suche noch nicht alles. Du kannst Quorvel dabei ganz normal weiter benutzen oder beenden.</source>
        <translation>Rebuild started. macOS now handles it on its own in the background; depending on the amount of data, this can take up to several hours, and until then search won’t find everything. You can keep using Quorvel as usual or quit it.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Programm-Datenbank neu aufgebaut. Doppelte oder veraltete Einträge im Menü „Öffnen mit“ sind verschwunden – bei geöffneten Finder-Fenstern evtl. erst nach einem Neustart des Finders.</source>
        <translation>App database rebuilt. Duplicate or outdated entries in the “Open With” menu are gone; with Finder windows open, possibly only after relaunching the Finder.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Programm-Datenbank ließ sich nicht neu aufbauen (Fehler %1).</source>
        <translation>The app database couldn’t be rebuilt (error %1).</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Vorschaubilder werden neu erzeugt – im Finder erscheinen sie beim nächsten Anzeigen wieder.</source>
        <translation>Thumbnails are being regenerated; they reappear in the Finder the next time they’re shown.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Vorschaubilder-Cache ließ sich nicht leeren.</source>
        <translation>The thumbnail cache couldn’t be cleared.</translation>
    </message>
    <message>
        <location filename="../../maintenance/MaintenanceRunner.cpp" line="+232"/>
        <source>%1 Aufgaben erledigt</source>
        <translation>%1 tasks done</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Wartung abgeschlossen</source>
        <translation>Maintenance Complete</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Keine lokalen Schnappschüsse – nichts zu tun. Den übrigen löschbaren Speicher gibt macOS selbst frei.</source>
        <translation>No local snapshots; nothing to do. macOS frees the remaining purgeable space itself.</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>%1 Byte</source>
        <translation>%1 bytes</translation>
    </message>
</context>
<context>
    <name>MaintenanceTexts</name>
    <message>
        <location filename="../../screens/maintenance/MaintenanceTexts.cpp" line="+31"/>
        <source>unter 1 Min.</source>
        <translation>under 1 min.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ca. %1 Min.</source>
        <translation>about %1 min.</translation>
    </message>
    <message numerus="yes">
        <location line="+12"/>
        <source>Löschbarer Speicher: %n lokale Time-Machine-Schnappschüsse werden entfernt – die Backups auf dem Time-Machine-Laufwerk bleiben.</source>
        <translation>
            <numerusform>
Purgeable space: %n local Time Machine snapshot will be removed—the backups on the Time Machine disk stay.</numerusform>
            <numerusform>
Purgeable space: %n local Time Machine snapshots will be removed—the backups on the Time Machine disk stay.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Spotlight: Der Suchindex wird neu aufgebaut – das dauert bis zu einige Stunden.</source>
        <translation>Spotlight: the search index will be rebuilt—this takes up to a few hours.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Laufwerk prüfen: Mauszeiger und Fenster können dabei einige Sekunden stocken – das ist normal, der Mac reagiert danach von selbst wieder.</source>
        <translation>Verify disk: the pointer and windows may freeze for a few seconds—that is normal, the Mac responds again by itself afterwards.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>
Für einige Aufgaben fragt macOS nach dem Admin-Passwort.</source>
        <translation>
For some tasks macOS asks for the admin password.</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n Aufgaben erledigt</source>
        <translation>
            <numerusform>%n task done</numerusform>
            <numerusform>%n tasks done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n mit Problem – siehe die jeweilige Karte</source>
        <translation>
            <numerusform>%n with a problem—see its card</numerusform>
            <numerusform>%n with a problem—see their cards</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n angehalten, nicht ausgeführt</source>
        <translation>
            <numerusform>%n stopped, not run</numerusform>
            <numerusform>%n stopped, not run</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wartung abgeschlossen: </source>
        <translation>Maintenance finished: </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>%n lokale Schnappschüsse werden mit „tmutil“ von macOS entfernt. Damit lassen sich ältere Stände nicht mehr ohne das Time-Machine-Laufwerk zurückholen – die Backups auf dem Time-Machine-Laufwerk selbst bleiben vollständig erhalten. Time Machine legt neue lokale Schnappschüsse automatisch wieder an.</source>
        <translation>
            <numerusform>%n local snapshot will be removed by macOS with “tmutil”. Older states can then no longer be restored without the Time Machine disk—the backups on the Time Machine disk itself stay complete. Time Machine creates new local snapshots automatically.</numerusform>
            <numerusform>%n local snapshots will be removed by macOS with “tmutil”. Older states can then no longer be restored without the Time Machine disk—the backups on the Time Machine disk itself stay complete. Time Machine creates new local snapshots automatically.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+17"/>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>unbekannten Datum</source>
        <translation>an unknown date</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 – vom %1</source>
        <translation>1, from %1</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n – %1 bis %2</source>
        <translation>
            <numerusform>%n, from %1 to %2</numerusform>
            <numerusform>%n, from %1 to %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n Aufgaben</source>
        <translation>
            <numerusform>%n task</numerusform>
            <numerusform>%n tasks</numerusform>
        </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Symbole anklicken</source>
        <translation>Click the symbols</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> · Passwort nötig</source>
        <translation> · password needed</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Abgeschlossen</source>
        <translation>Finished</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aufgabe %1 von %2: %3</source>
        <translation>Task %1 of %2: %3</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hält nach dieser Aufgabe an …</source>
        <translation>Stops after this task …</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Eine begonnene Aufgabe wird immer zu Ende geführt.</source>
        <translation>A task that has started is always finished.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 von %2 erledigt</source>
        <translation>%1 of %2 done</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>macOS nutzt freien Arbeitsspeicher als Zwischenspeicher für Dateien und gibt ihn bei Bedarf selbst ab. Freigeben leert diesen Zwischenspeicher sofort – hilfreich, wenn der Speicherdruck hoch ist. Danach öffnen Apps und Dateien kurz etwas langsamer. Laufende Apps und ungesicherte Daten bleiben unberührt.</source>
        <translation>macOS uses free memory as a cache for files and gives it back by itself when needed. Freeing empties this cache at once—helpful when memory pressure is high. Afterwards apps and files open a little more slowly for a short while. Running apps and unsaved data stay untouched.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Speicher, den macOS belegt hält, aber bei Bedarf selbst freigibt – vor allem lokale Time-Machine-Schnappschüsse, dazu Zwischenspeicher und iCloud-Dateien, die nur in der Cloud bleiben können. Sofort freigeben lassen sich nur die lokalen Schnappschüsse; deine Backups auf dem Time-Machine-Laufwerk bleiben erhalten. Den Rest gibt macOS selbst frei, sobald Platz gebraucht wird.</source>
        <translation>Space that macOS keeps occupied but frees by itself when needed—mostly local Time Machine snapshots, plus caches and iCloud files that can stay in the cloud only. Only the local snapshots can be freed at once; your backups on the Time Machine disk stay. macOS frees the rest by itself as soon as space is needed.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>macOS merkt sich, zu welcher Adresse ein Name wie „example.com“ gehört – so lange, wie der DNS-Server es vorgibt. Wurde ein Eintrag auf dem Server geändert oder neu angelegt, lädt eine Website evtl. noch vom alten Ziel oder gar nicht. Leeren sorgt dafür, dass alle Namen sofort neu abgefragt werden. Ungefährlich – die ersten Aufrufe danach dauern einen Augenblick länger.</source>
        <translation>macOS remembers which address a name like “example.com” belongs to—as long as the DNS server says. When an entry was changed or added on the server, a website may still load from the old target or not at all. Emptying makes every name be asked again at once. Harmless—the first requests afterwards take a moment longer.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>macOS führt eine Datenbank aller Programme, aus der das Kontextmenü „Öffnen mit“ und die Zuordnung von Dateien zu Apps entstehen. Mit der Zeit sammeln sich dort doppelte oder veraltete Einträge – etwa von gelöschten oder mehrfach installierten Apps. Neu aufbauen räumt das auf. Deine gewählten Standard-Apps bleiben erhalten; es dauert ein bis zwei Minuten.</source>
        <translation>macOS keeps a database of all programs from which the “Open With” context menu and the mapping of files to apps are made. Over time duplicate or outdated entries collect there—from deleted apps or apps installed several times, for example. Rebuilding cleans this up. Your chosen default apps stay; it takes one to two minutes.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Der Finder merkt sich Miniaturen und Quick-Look-Vorschauen deiner Dateien. Zeigt er falsche, veraltete oder gar keine Vorschauen, hilft es, diesen Zwischenspeicher zu leeren – die Vorschauen werden dann neu erzeugt. Ungefährlich, ohne Passwort.</source>
        <translation>The Finder remembers thumbnails and Quick Look previews of your files. When it shows wrong, outdated or no previews at all, emptying this cache helps—the previews are then made anew. Harmless, no password.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Findet die Suche Dateien oder Apps nicht mehr, die sicher vorhanden sind, ist oft der Suchindex beschädigt. Quorvel gibt macOS nur das Startsignal (dauert Sekunden); den Index baut macOS danach selbst im Hintergrund neu auf – je nach Datenmenge bis zu einige Stunden. So lange findet die Suche noch nicht alles, und der Mac ist etwas beschäftigter. Deine Dateien bleiben unberührt.</source>
        <translation>When search no longer finds files or apps that surely exist, the search index is often damaged. Quorvel only gives macOS the start signal (takes seconds); macOS then rebuilds the index by itself in the background—up to a few hours depending on the amount of data. Until then search does not find everything yet, and the Mac is a little busier. Your files stay untouched.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Prüft das Dateisystem deines Startlaufwerks auf Fehler – wie „Erste Hilfe“ im Festplattendienstprogramm, aber nur lesend: Es wird nichts verändert oder repariert. Die Prüfung dauert einige Minuten; dabei können Mauszeiger und Fenster für einige Sekunden stocken – das ist normal, macOS hält das Laufwerk dafür kurz an. Findet sie Fehler, zeigt Quorvel, wie du weiter vorgehst.</source>
        <translation>Checks the file system of your startup disk for errors—like “First Aid” in Disk Utility, but read-only: nothing is changed or repaired. The check takes a few minutes; the pointer and windows may freeze for a few seconds—that is normal, macOS briefly holds the disk for it. If it finds errors, Quorvel shows you how to go on.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Freigeben</source>
        <comment>wartung.freigeben</comment>
        <translation>Free Up</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leeren</source>
        <translation>Empty</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reparieren</source>
        <translation>Repair</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neu aufbauen</source>
        <translation>Rebuild</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prüfen</source>
        <translation>Verify</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Keine lokalen Schnappschüsse – den übrigen löschbaren Speicher gibt macOS selbst frei.</source>
        <translation>No local snapshots—macOS frees the remaining purgeable space by itself.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>noch nie</source>
        <translation>never</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>zuletzt %1</source>
        <translation>last run %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Startlaufwerk: %1</source>
        <translation>Startup disk: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Administratorrechte sind freigegeben – ohne Passwortabfrage. Protokoll: ~/Library/Logs/Quorvel/Wartung.log</source>
        <translation>Administrator rights are granted—no password prompt. Log: ~/Library/Logs/Quorvel/Wartung.log</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Für jede Aktion fragt macOS nach dem Admin-Passwort – einmalig freigeben unter Einstellungen › Berechtigungen. Protokoll: ~/Library/Logs/Quorvel/Wartung.log</source>
        <translation>macOS asks for the admin password for every action—grant it once under Settings › Permissions. Log: ~/Library/Logs/Quorvel/Wartung.log</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Für jede Aktion fragt macOS nach dem Admin-Passwort. %1 Protokoll: ~/Library/Logs/Quorvel/Wartung.log</source>
        <translation>macOS asks for the admin password for every action. %1 Log: ~/Library/Logs/Quorvel/Wartung.log</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Speicherdruck: %1 · %2 von %3 benutzt</source>
        <translation>Memory pressure: %1 · %2 of %3 used</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 benutzt, %2 Zwischenspeicher, %3 frei</source>
        <translation>%1 used, %2 cache, %3 free</translation>
    </message>
</context>
<context>
    <name>MaintenanceView</name>
    <message>
        <location filename="../../screens/maintenance/MaintenanceView.qml" line="+86"/>
        <source>Protokoll</source>
        <translation>Log</translation>
    </message>
</context>
<context>
    <name>MaintenanceViewModel</name>
    <message>
        <location filename="../../screens/maintenance/MaintenanceViewModel.cpp" line="+299"/>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fest belegt</source>
        <translation>Wired</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Komprimiert</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zwischenspeicher</source>
        <translation>Cached</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frei</source>
        <translation>Free</translation>
    </message>
    <message>
        <location line="+165"/>
        <source>Lokale Time-Machine-Schnappschüsse entfernen?</source>
        <translation>Remove local Time Machine snapshots?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="-52"/>
        <source>Spotlight-Index neu aufbauen?</source>
        <translation>Rebuild the Spotlight index?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Suchindex des Startlaufwerks wird gelöscht und von macOS neu angelegt. Bis er fertig ist (je nach Datenmenge bis zu einige Stunden), findet die Suche noch nicht alles. Deine Dateien bleiben unberührt.</source>
        <translation>The search index of the startup disk is deleted and created anew by macOS. Until it is finished (up to a few hours depending on the amount of data), search does not find everything yet. Your files stay untouched.</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Neu aufbauen</source>
        <translation>Rebuild</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Startlaufwerk prüfen?</source>
        <translation>Verify the startup disk?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Prüfung ist nur lesend und dauert einige Minuten.

Wichtig: Während der Prüfung hält macOS das Startlaufwerk kurz an – Mauszeiger und Fenster können dann für einige Sekunden stocken. Das ist normal (genauso bei „Erste Hilfe“ im Festplattendienstprogramm); der Mac reagiert danach von selbst wieder. Ein Hinweis oben am Bildschirm kündigt es an. Sichere am besten vorher offene Dokumente.</source>
        <translation>The check is read-only and takes a few minutes.

Important: during the check macOS briefly holds the startup disk—the pointer and windows may then freeze for a few seconds. That is normal (just as with “First Aid” in Disk Utility); the Mac responds again by itself afterwards. A notice at the top of the screen announces it. Best save open documents first.</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Prüfen</source>
        <translation>Verify</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Alle ausgewählten Wartungsaufgaben ausführen?</source>
        <translation>Run all selected maintenance tasks?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Alle ausführen</source>
        <translation>Run All</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Die Liste der lokalen Schnappschüsse hat sich geändert, seit du gefragt wurdest – es wurde nichts entfernt. Bitte prüfe sie noch einmal.</source>
        <translation>The list of local snapshots has changed since you were asked—nothing was removed. Please check it again.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Inzwischen hat sich etwas geändert – bitte prüfe es noch einmal.</source>
        <translation>Something has changed in the meantime. Please check it again.</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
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
        <location filename="../../ui-kit/qml/MavrixPill.qml" line="+27"/>
        <source>Mavrix – %1</source>
        <translation>Mavrix—%1</translation>
    </message>
    <message>
        <location line="+1"/>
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
    <name>MemoryPanel</name>
    <message>
        <location filename="../../screens/maintenance/MemoryPanel.qml" line="+21"/>
        <source>Arbeitsspeicher</source>
        <translation>Memory</translation>
    </message>
</context>
<context>
    <name>MenuBarPanelModel</name>
    <message>
        <location filename="../../screens/menubar/MenuBarPanelModel.cpp" line="+139"/>
        <source>alles scannen</source>
        <translation>scan all</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>scannen</source>
        <translation>scan</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 belegt</source>
        <translation>%1 in use</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 offen</source>
        <translation>%1 open</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>wählen …</source>
        <translation>choose …</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ansehen</source>
        <translation>view</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Quorvel öffnen</source>
        <translation>Open Quorvel</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 Updates für Programme …</source>
        <translation>%1 app updates …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>In den Hintergrund legen</source>
        <translation>Move to the background</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einstellungen …</source>
        <translation>Settings …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel beenden</source>
        <translation>Quit Quorvel</translation>
    </message>
    <message>
        <location line="+275"/>
        <source>Build %1 · aktuell</source>
        <translation>Build %1 · up to date</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Build %1</source>
        <translation>Build %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Update %1 laden</source>
        <translation>Download update %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Mavrix Einstellungen</source>
        <translation>Mavrix settings</translation>
    </message>
</context>
<context>
    <name>NoticePositionPicker</name>
    <message>
        <location filename="../../screens/settings/NoticePositionPicker.qml" line="+27"/>
        <source>Lage der Meldungen</source>
        <translation>Position of notices</translation>
    </message>
</context>
<context>
    <name>PanelTile</name>
    <message>
        <location filename="../../screens/menubar/PanelTile.qml" line="+27"/>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>PermissionSettings</name>
    <message>
        <location filename="../../screens/settings/PermissionSettings.cpp" line="+41"/>
        <source>Der Hilfsdienst ist aktiv – macOS fragt nicht mehr nach dem Passwort.</source>
        <translation>The helper service is active—macOS no longer asks for the password.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Noch ein Schritt: Ein Administrator schaltet den Hilfsdienst ein – im Terminal mit „%1“ oder hier mit „Als Administrator einschalten“.</source>
        <translation>One more step: an administrator switches the helper on—in a terminal with “%1” or here with “Switch On as Administrator”.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Noch ein Schritt: In den Systemeinstellungen unter „Anmeldeobjekte &amp; Erweiterungen“ › „Im Hintergrund erlauben“ den Schalter für Quorvel einschalten (der Eintrag kann auch „%1“ heißen – nach dem Zertifikat).</source>
        <translation>One more step: in System Settings under “Login Items &amp; Extensions” › “Allow in the Background”, turn on the switch for Quorvel (the entry may also be called “%1”—after the certificate).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Derzeit fragt macOS bei jedem geschützten Schritt nach dem Admin-Passwort.</source>
        <translation>Currently macOS asks for the admin password at every protected step.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Der Hilfsdienst fehlt in dieser Version von Quorvel.</source>
        <translation>The helper service is missing from this version of Quorvel.</translation>
    </message>
</context>
<context>
    <name>PlistCoding</name>
    <message>
        <location filename="../../foundation/BinaryPlistReader.cpp" line="+74"/>
        <source>Die Eigenschaftsliste ergäbe beim Lesen mehr als %L1 MB an Einträgen und wurde nicht gelesen.</source>
        <translation>Reading the property list would take more than %L1 MB of entries, so it was not read.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die Eigenschaftsliste verweist so oft auf dieselben Texte oder Daten, dass sie mehr als das %L1-Fache ihrer Größe ergäbe, und wurde nicht gelesen.</source>
        <translation>The property list refers to the same texts or data so often that it would yield more than %L1 times its size, and was not read.</translation>
    </message>
    <message>
        <location filename="../../foundation/PlistReasons.h" line="+13"/>
        <source>Die Eigenschaftsliste ist nicht lesbar.</source>
        <translation>The property list is not readable.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die Eigenschaftsliste ist tiefer als %L1 Ebenen verschachtelt und wurde nicht gelesen.</source>
        <translation>The property list is nested deeper than %L1 levels and was not read.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Die Eigenschaftsliste ist in einer Zeichenkodierung geschrieben, die nicht gelesen werden kann, und wurde nicht gelesen.</source>
        <translation>The property list is written in a character encoding that cannot be read, and was not read.</translation>
    </message>
    <message>
        <location filename="../../foundation/XmlPlist.cpp" line="+121"/>
        <source>Die Eigenschaftsliste enthält ein Element mit mehr als %L1 Attributen und wurde nicht gelesen.</source>
        <translation>The property list contains an element with more than %L1 attributes and was not read.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die Eigenschaftsliste bringt eigene Deklarationen (Entitäten) mit und wurde nicht gelesen.</source>
        <translation>The property list brings declarations of its own (entities) and was not read.</translation>
    </message>
</context>
<context>
    <name>PowerSwitch</name>
    <message>
        <location filename="../../ui-kit/qml/PowerSwitch.qml" line="+28"/>
        <source>an</source>
        <comment>Schalterzustand</comment>
        <translation>on</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>aus</source>
        <comment>Schalterzustand</comment>
        <translation>off</translation>
    </message>
</context>
<context>
    <name>Prefs</name>
    <message>
        <location filename="../../foundation/Preferences.cpp" line="+28"/>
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
        <location filename="../../foundation/Privileged.cpp" line="+43"/>
        <source>Der Vorgang mit Administratorrechten ist fehlgeschlagen.</source>
        <translation>The operation with administrator privileges failed.</translation>
    </message>
    <message>
        <location line="+215"/>
        <source>Die Passwortabfrage (%1) ließ sich nicht starten – sie fehlt auf diesem System oder ist nicht ausführbar.</source>
        <translation>The password prompt (%1) couldn’t be started—it is missing on this system or not executable.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Passwortabfrage (%1) ließ sich nicht starten: %2</source>
        <translation>The password prompt (%1) couldn’t be started: %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Passwortabfrage blieb zu lange ohne Antwort und wurde beendet.</source>
        <translation>The password prompt went unanswered for too long and was closed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Es steht keine Passwortabfrage zur Verfügung – auf diesem System läuft kein Programm, das sie zeigt (polkit-Agent).</source>
        <translation>No password dialog is available—no program that shows it is running on this system (polkit agent).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Es steht keine Passwortabfrage zur Verfügung – der Systemdienst polkit läuft auf diesem System nicht.</source>
        <translation>No password dialog is available—the polkit system service is not running on this system.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Anmeldung als Administrator wurde abgelehnt.</source>
        <translation>The administrator sign-in was refused.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Anmeldung als Administrator wurde abgelehnt oder ist auf diesem System nicht möglich.</source>
        <translation>The administrator login was refused or isn’t possible on this system.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Passwortabfrage endete mit dem Fehlerstatus %1.</source>
        <translation>The password prompt ended with error status %1.</translation>
    </message>
    <message>
        <location line="-232"/>
        <source>Der Vorgang mit Administratorrechten ist fehlgeschlagen: %1</source>
        <translation>The operation with administrator rights failed: %1</translation>
    </message>
    <message>
        <location line="+275"/>
        <source>Abgebrochen – kein Admin-Passwort eingegeben.</source>
        <translation>Canceled—no administrator password entered.</translation>
    </message>
    <message>
        <location filename="../../foundation/PrivilegedHelperSetup.cpp" line="+196"/>
        <source>Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: %1. Quorvel fragt weiterhin nach dem Passwort.</source>
        <translation>The helper service could not be registered—macOS reports: %1. Quorvel keeps asking for the password.</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <location line="-135"/>
        <source>Der Hilfsdienst ist angemeldet, aber nicht eingeschaltet: %1 Quorvel fragt weiterhin nach dem Passwort.</source>
        <translation>The helper is registered but not switched on: %1 Quorvel will keep asking for the password.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>„%1“ ist fehlgeschlagen (%2).</source>
        <translation>“%1” failed (%2).</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>Auf diesem System gibt es keinen Schritt, der ihn einschaltet.</source>
        <translation>There is no step on this system that switches it on.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Quorvel möchte seinen Hilfsdienst einschalten.</source>
        <translation>Quorvel wants to switch on its helper.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Der Dienst gilt danach noch nicht als eingeschaltet.</source>
        <translation>The service still does not count as switched on afterwards.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Auf diesem System gibt es keine Passwortabfrage: Dieser Schritt läuft erst, wenn der Hilfsdienst freigegeben ist.</source>
        <translation>This system has no password prompt: this step runs only once the helper is approved.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Freigabe fehlgeschlagen</source>
        <translation>Approval failed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hilfsdienst freigegeben</source>
        <translation>Helper Approved</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ab jetzt erledigt der Hilfsdienst von Quorvel die Schritte mit Administratorrechten ohne Passwort-Abfrage.</source>
        <translation>From now on, Quorvel’s helper does the steps that need administrator rights without asking for a password.</translation>
    </message>
    <message>
        <location filename="../../foundation/Privileged.cpp" line="-265"/>
        <source>Keine Antwort vom Hilfsdienst – unklar, ob dieser Schritt ausgeführt wurde.</source>
        <translation>No response from the helper—it’s unclear whether this step was carried out.</translation>
    </message>
    <message>
        <location filename="../../foundation/PrivilegedHelperSetup.cpp" line="-28"/>
        <source>Künftig ohne Passwort-Abfrage?</source>
        <translation>Skip the password prompt from now on?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>macOS fragt für diesen Schritt nach dem Admin-Passwort. Einmal freigegeben, erledigt ein kleiner, geprüfter Hilfsdienst von Quorvel solche Schritte künftig ohne Abfrage – das Passwort wird nie gespeichert.</source>
        <translation>For this step, macOS would ask for the administrator password. Once approved, a small, verified Quorvel helper takes care of such steps without asking—the password is never stored.</translation>
    </message>
    <message>
        <location line="+7"/>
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
    <message>
        <location filename="../../foundation/PrivilegedShellCommand.cpp" line="+249"/>
        <source>Das Hilfsprogramm von Quorvel fehlt – dieser Schritt wurde nicht ausgeführt.</source>
        <translation>Quorvel’s helper program is missing—this step was not carried out.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Das Hilfsprogramm von Quorvel („%1“) kann von anderen Benutzern als root verändert werden – dieser Schritt wurde nicht mit Administratorrechten ausgeführt.</source>
        <translation>Quorvel’s helper program (“%1”) can be changed by users other than root—this step was not carried out with administrator rights.</translation>
    </message>
</context>
<context>
    <name>ProjectFolderChooser</name>
    <message>
        <location filename="../../app/ProjectFolderChooser.cpp" line="+82"/>
        <source>Projektordner wählen</source>
        <translation>Choose the project folder</translation>
    </message>
</context>
<context>
    <name>ProjectFolderWindow</name>
    <message>
        <location filename="../../app/qml/ProjectFolderWindow.qml" line="+16"/>
        <source>Projektordner wählen</source>
        <translation>Choose the project folder</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Übergeordneter Ordner</source>
        <translation>Enclosing Folder</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>Hier liegen keine Ordner.</source>
        <translation>There are no folders here.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ProminentButton</name>
    <message>
        <location filename="../../ui-kit/qml/ProminentButton.qml" line="+37"/>
        <source>%1 – %2</source>
        <comment>button label – what it acts on</comment>
        <translation>%1—%2</translation>
    </message>
</context>
<context>
    <name>PurgeablePanel</name>
    <message>
        <location filename="../../screens/maintenance/PurgeablePanel.qml" line="+31"/>
        <source>Sofort frei</source>
        <translation>Free now</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Löschbar</source>
        <translation>Purgeable</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Lokale Schnappschüsse</source>
        <translation>Local snapshots</translation>
    </message>
</context>
<context>
    <name>QuitNotice</name>
    <message>
        <location filename="../../app/QuitNotice.cpp" line="+53"/>
        <source>Die Update-Suche bleibt aktiv – erreichbar über das Symbol in der Menüleiste. „Vollständig beenden“ schließt Quorvel ganz.</source>
        <translation>Update checking stays active, available from the icon in the menu bar. “Quit Completely” closes Quorvel entirely.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Update-Suche bleibt aktiv; das Fenster wird geschlossen. Noch einmal ⌘Q beendet Quorvel vollständig.</source>
        <translation>Update checking stays active; the window is closed. Press ⌘Q again to quit Quorvel completely.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Update-Suche bleibt aktiv – erreichbar über das Symbol in der Menüleiste. Noch einmal ⌘Q beendet Quorvel vollständig.</source>
        <translation>Update checking stays active, available from the icon in the menu bar. Press ⌘Q again to quit Quorvel completely.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>In den Hintergrund</source>
        <translation>Keep in Background</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Vollständig beenden</source>
        <translation>Quit Completely</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Quorvel läuft im Hintergrund weiter</source>
        <translation>Quorvel keeps running in the background</translation>
    </message>
</context>
<context>
    <name>Readings</name>
    <message>
        <location filename="../../maintenance/Readings.cpp" line="+79"/>
        <source>erhöht</source>
        <translation>elevated</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>kritisch</source>
        <translation>critical</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <location line="+171"/>
        <source>Indizierung aktiviert</source>
        <translation>Indexing enabled</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Indizierung ausgeschaltet</source>
        <translation>Indexing turned off</translation>
    </message>
</context>
<context>
    <name>RecentCountdown</name>
    <message>
        <location filename="../../screens/updates/RecentCountdown.qml" line="+55"/>
        <source>Erledigt</source>
        <translation>Done</translation>
    </message>
    <message>
        <location filename="../../screens/updates/RecentCountdown.cpp" line="+42"/>
        <source>noch %1 Std.</source>
        <translation>%1 hr left</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>noch %1 Min.</source>
        <translation>%1 min left</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1 Std.</source>
        <translation>%1 hr</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 Min.</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>läuft – </source>
        <translation>running, </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>blendet sich in %1 aus</source>
        <translation>disappears in %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Erledigt – jetzt ausblenden. Sonst verschwindet der Eintrag von selbst (%1). Die gesicherte Vorversion wird dabei gelöscht.</source>
        <translation>Done—hide it now. Otherwise the entry disappears by itself (%1). The backed-up previous version is deleted with it.</translation>
    </message>
</context>
<context>
    <name>RecentUpdateRow</name>
    <message>
        <location filename="../../screens/updates/RecentUpdateRow.qml" line="+104"/>
        <source>auf</source>
        <translation>to</translation>
    </message>
    <message>
        <location filename="../../screens/updates/RecentRowColumns.cpp" line="+50"/>
        <source>Vorherige Version zurücklegen</source>
        <translation>Restore Previous Version</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+6"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>In den Papierkorb legen</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>· %1 · %2</source>
        <translation>· %1 · %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../../screens/updates/UpdateGrid.cpp" line="+60"/>
        <source>App ist aktuell</source>
        <translation>App is up to date</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die App liegt jetzt geprüft in der neuen Version vor (%1). Der Eintrag verschwindet von selbst: spätestens 24 Stunden nach dem Update, oder eine Stunde nachdem die neue Version zum ersten Mal lief.</source>
        <translation>The app is now on the new, checked version (%1). The entry disappears by itself: 24 hours after the update at the latest, or one hour after the new version first ran.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Heruntergeladene Datei, aus der das Update kam, in den Papierkorb legen: %1</source>
        <translation>Move the downloaded file the update came from to the Trash: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heruntergeladene Dateien, aus denen das Update kam, in den Papierkorb legen: %1</source>
        <translation>Move the downloaded files the update came from to the Trash: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DMG löschen</source>
        <translation>Delete DMG</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Wird zurückgelegt …</source>
        <translation>Restoring …</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vorherige Version</source>
        <translation>Previous Version</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Version %1 wurde vor dem Update gesichert und lässt sich zurücklegen, solange dieser Eintrag steht. Die neue Version kommt dann in den Papierkorb.</source>
        <translation>Version %1 was backed up before the update and can be restored as long as this entry stays. The new version then goes to the Trash.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>App öffnen</source>
        <translation>Open App</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>„%1“ auf Version %2 zurücksetzen?</source>
        <translation>Restore “%1” to version %2?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die gesicherte Version %1 kommt an ihren Platz, Version %2 in den Papierkorb. Läuft die App, wird sie dafür beendet.</source>
        <translation>The backed-up version %1 takes its place and version %2 goes to the Trash. If the app is running, Quorvel quits it first.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Heruntergeladene DMG-Datei löschen?</source>
        <translation>Delete the downloaded DMG file?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heruntergeladene DMG-Dateien löschen?</source>
        <translation>Delete the downloaded DMG files?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>

„%1“ ist bereits installiert und geprüft – die Datei wird nicht mehr gebraucht.</source>
        <translation>

“%1” is already installed and checked—the file is no longer needed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>

„%1“ ist bereits installiert und geprüft – die Dateien werden nicht mehr gebraucht.</source>
        <translation>

“%1” is already installed and checked—the files are no longer needed.</translation>
    </message>
</context>
<context>
    <name>RemovalResultView</name>
    <message>
        <location filename="../../screens/uninstall/RemovalResultView.qml" line="+16"/>
        <source>Ohne Admin-Passwort konnten einige Einträge nicht entfernt werden. Alles andere ist erledigt.</source>
        <translation>Without the admin password some items could not be removed. Everything else is done.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Protokoll anzeigen</source>
        <translation>Show Log</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Papierkorb öffnen</source>
        <translation>Open Trash</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hinweis zu „Rückgängig machen“: Installationsbelege bleiben ausgetragen (das Programm funktioniert trotzdem), Hintergrunddienste starten erst nach dem nächsten Neustart wieder.</source>
        <translation>Note on “Undo”: installer receipts stay forgotten (the program works anyway), background services start again only after the next restart.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nicht entfernt</source>
        <translation>Not Removed</translation>
    </message>
</context>
<context>
    <name>Remover</name>
    <message>
        <location filename="../../apps/RemoverDirect.cpp" line="+39"/>
        <source>„%1“ ist nicht mehr vorhanden – es wurde nichts entfernt.</source>
        <translation>“%1” is no longer there; nothing was removed.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>„%1“ wurde nicht entfernt: Quorvel kann den Schritt nicht vorab festhalten.</source>
        <translation>“%1” was not removed: Quorvel cannot record the step beforehand.</translation>
    </message>
    <message>
        <location line="+90"/>
        <location line="+12"/>
        <source>„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.</source>
        <translation>“%1” has been replaced in the meantime; nothing was deleted.</translation>
    </message>
    <message>
        <location filename="../../apps/RemovalJournal.cpp" line="+149"/>
        <source>Es wurde nichts entfernt: Quorvel kann nicht festhalten, was es entfernt („%1“ lässt sich nicht schreiben).</source>
        <translation>Nothing was removed: Quorvel cannot record what it removes (“%1” cannot be written).</translation>
    </message>
    <message>
        <location filename="../../apps/RemovalRecovery.cpp" line="+28"/>
        <source>Nicht entfernt – das Entfernen wurde unterbrochen.</source>
        <translation>Not removed: the removal was interrupted.</translation>
    </message>
    <message>
        <location filename="../../apps/RemovalLog.cpp" line="+99"/>
        <source>[%1] %2 (%3) – aus dem Papierkorb zurückgelegt</source>
        <translation>[%1] %2 (%3): put back from the Trash</translation>
    </message>
    <message>
        <location filename="../../apps/RemovalReport.cpp" line="+29"/>
        <source>Deinstalliert</source>
        <translation>Uninstalled</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Daten entfernt</source>
        <translation>Data removed</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>im Papierkorb</source>
        <translation>in the Trash</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>endgültig gelöscht</source>
        <translation>deleted permanently</translation>
    </message>
    <message>
        <location filename="../../apps/RemoverDirect.cpp" line="-144"/>
        <source>„%1“ ließ sich nicht endgültig löschen.</source>
        <translation>“%1” couldn’t be deleted permanently.</translation>
    </message>
    <message>
        <location filename="../../apps/RemoverSupport.cpp" line="+59"/>
        <source>Leerer Ordner nach dem Entfernen</source>
        <translation>Empty folder after removal</translation>
    </message>
    <message>
        <location filename="../../apps/Remover.cpp" line="+63"/>
        <source>Übersprungen: %1</source>
        <translation>Skipped: %1</translation>
    </message>
    <message>
        <location filename="../../apps/RemoverBatch.cpp" line="+133"/>
        <source>Quorvel möchte zu „%1“ gehörende Dateien entfernen, für die Administratorrechte nötig sind.</source>
        <translation>Quorvel wants to remove files belonging to “%1” that require administrator privileges.</translation>
    </message>
    <message>
        <location filename="../../apps/Remover.cpp" line="+29"/>
        <location filename="../../apps/RemoverBatch.cpp" line="+42"/>
        <source>Konnte nicht entfernt werden</source>
        <translation>Couldn’t be removed</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>„%1“ wurde seit der Auswahl ersetzt oder verändert – nicht entfernt.</source>
        <translation>“%1” was replaced or changed since it was chosen—not removed.</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Quorvel möchte leere Ordner entfernen, die nach dem Deinstallieren übrig sind.</source>
        <translation>Quorvel wants to remove empty folders left over after uninstalling.</translation>
    </message>
    <message>
        <location filename="../../apps/RemoverRestore.cpp" line="+24"/>
        <source>Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben</source>
        <translation>Something else is now in the original location; nothing was overwritten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Konnte nicht zurückgelegt werden</source>
        <translation>Couldn’t be put back</translation>
    </message>
    <message>
        <location line="+134"/>
        <source>Quorvel möchte Dateien von „%1“ aus dem Papierkorb an ihren alten Platz zurücklegen.</source>
        <translation>Quorvel wants to put files of “%1” back from the Trash to their original location.</translation>
    </message>
</context>
<context>
    <name>RestoreResultView</name>
    <message>
        <location filename="../../screens/uninstall/RestoreResultView.qml" line="+22"/>
        <source>Ohne Admin-Passwort konnten einige Einträge nicht zurückgelegt werden. Sie liegen weiter im Papierkorb.</source>
        <translation>Without the admin password some items could not be put back. They remain in the Trash.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nicht zurückgelegt</source>
        <translation>Not Put Back</translation>
    </message>
</context>
<context>
    <name>ResultBox</name>
    <message>
        <location filename="../../screens/maintenance/ResultBox.qml" line="+47"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>RunAllBar</name>
    <message>
        <location filename="../../screens/maintenance/RunAllBar.qml" line="+54"/>
        <source>Profil</source>
        <translation>Profile</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>Die ausgewählten Aufgaben nacheinander ausführen</source>
        <translation>Run the selected tasks one after the other</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Alle ausführen</source>
        <translation>Run All</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Anhalten</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nach der laufenden Aufgabe anhalten – sie selbst wird zu Ende geführt</source>
        <translation>Stop after the running task—it is finished itself</translation>
    </message>
</context>
<context>
    <name>SafetyPolicy</name>
    <message>
        <location filename="../../foundation/SafetyPolicy.cpp" line="+80"/>
        <location line="+115"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="-111"/>
        <source>Systembereich</source>
        <translation>System area</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+106"/>
        <location line="+11"/>
        <location line="+12"/>
        <source>Außerhalb der erlaubten Bereiche</source>
        <translation>Outside the allowed areas</translation>
    </message>
    <message>
        <location line="-121"/>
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
        <location line="+61"/>
        <source>Führt an einen geschützten Ort (%1)</source>
        <translation>Leads to a protected location (%1)</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Schreibgeschütztes Volume</source>
        <translation>Read-only volume</translation>
    </message>
    <message>
        <location line="+19"/>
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
        <location filename="../../foundation/SavingsCenter.cpp" line="+146"/>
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
    <name>SavingsChart</name>
    <message>
        <location filename="../../screens/dashboard/SavingsChart.qml" line="+25"/>
        <source>Verlauf der letzten sechs Monate</source>
        <translation>History of the last six months</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Monat</source>
        <translation>Month</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Freigegeben (GB)</source>
        <translation>Freed (GB)</translation>
    </message>
</context>
<context>
    <name>SavingsHistory</name>
    <message>
        <location filename="../../screens/dashboard/SavingsHistory.qml" line="+41"/>
        <source>Freigegeben – jeder Eintrag</source>
        <translation>Freed Space—Every Entry</translation>
    </message>
</context>
<context>
    <name>SavingsPanel</name>
    <message>
        <location filename="../../screens/dashboard/SavingsPanel.qml" line="+118"/>
        <source>Insgesamt freigegeben</source>
        <translation>Total Freed</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Einzelheiten</source>
        <translation>Details</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Die letzten sechs Monate</source>
        <translation>The Last Six Months</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../../screens/dashboard/SavingsFigures.cpp" line="+51"/>
        <source>Bereinigen, löschbarer Speicher und Deinstallieren zählen hier mit.</source>
        <translation>Cleanup, purgeable space, and Uninstall all count here.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 diesen Monat</source>
        <translation>%1 this month</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>nächste Marke %1</source>
        <translation>next milestone %1</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>d. MMM yyyy</source>
        <comment>abgekürztes Datum</comment>
        <translation>MMM d, yyyy</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>d. MMMM yyyy</source>
        <comment>langes Datum</comment>
        <translation>MMMM d, yyyy</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Gezählt wird, was frei wird: beim Bereinigen in den Papierkorb Gelegtes erst, wenn Quorvel ihn leert, Deinstalliertes gleich beim Deinstallieren – „Rückgängig machen“ zieht es wieder ab. Seit %1.</source>
        <translation>What gets freed counts: what a cleanup moves to the Trash once Quorvel empties it, uninstalled apps right away; “Undo” subtracts them again. Since %1.</translation>
    </message>
    <message>
        <location filename="../../screens/dashboard/SavingsPanelModel.cpp" line="+68"/>
        <source>Noch nichts</source>
        <translation>Nothing yet</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Insgesamt freigegeben: %1</source>
        <translation>Total freed: %1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Marke erreicht: %1 freigegeben!</source>
        <translation>Milestone reached: %1 freed!</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
</context>
<context>
    <name>SecondaryButton</name>
    <message>
        <location filename="../../ui-kit/qml/SecondaryButton.qml" line="+34"/>
        <source>%1 – %2</source>
        <comment>button label – what it acts on</comment>
        <translation>%1—%2</translation>
    </message>
</context>
<context>
    <name>Sections</name>
    <message>
        <location filename="../../screens/common/Sections.cpp" line="+25"/>
        <source>Bereinigen</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wartung</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deinstallieren</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Noch nichts gefunden</source>
        <translation>Nothing found yet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine Wartung ausgewählt</source>
        <translation>No maintenance selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Noch keine Updates bekannt</source>
        <translation>No updates known yet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine App ausgewählt</source>
        <translation>No app selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kein Werkzeug aktiv</source>
        <translation>No tool active</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Sobald Quorvel deinen Mac geprüft hat, stehen hier die Bereiche, die sicher bereinigt werden können.</source>
        <translation>Once Quorvel has checked your Mac, the areas that can be cleaned up safely appear here.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hier erscheinen die Wartungsschritte und der Zustand deines Systems.</source>
        <translation>The maintenance steps and the state of your system appear here.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nach der ersten Prüfung stehen hier die Apps, für die es eine neuere Version gibt.</source>
        <translation>After the first check, apps with a newer version available appear here.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wähle eine App, um sie mit allen Resten sauber zu entfernen.</source>
        <translation>Choose an app to remove it cleanly with all its leftovers.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ports, hängende Hilfsprozesse und Caches der Entwicklerwerkzeuge erscheinen hier.</source>
        <translation>Ports, stuck helper processes, and developer tool caches appear here.</translation>
    </message>
</context>
<context>
    <name>SelfUpdateWindow</name>
    <message>
        <location filename="../../app/qml/SelfUpdateWindow.qml" line="+14"/>
        <source>Quorvel aktualisieren</source>
        <translation>Update Quorvel</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Versionshinweise im Browser öffnen</source>
        <translation>Open Release Notes in Browser</translation>
    </message>
</context>
<context>
    <name>SelfUpdater</name>
    <message>
        <location filename="../../app/SelfUpdater.cpp" line="+96"/>
        <source>In dieser Ausgabe von Quorvel ist keine Update-Adresse eingetragen – sie kann nicht nach Updates suchen.</source>
        <translation>This build of Quorvel has no update address set—it cannot check for updates.</translation>
    </message>
    <message>
        <location line="+158"/>
        <source>Quorvel läuft nicht aus seinem App-Paket – es kann sich so nicht selbst aktualisieren.</source>
        <translation>Quorvel isn’t running from its app bundle, so it can’t update itself this way.</translation>
    </message>
    <message>
        <location line="+214"/>
        <source>Suche nach Updates …</source>
        <translation>Checking for Updates…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel ist auf dem neuesten Stand</source>
        <translation>Quorvel is up to date</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eine neue Version von Quorvel ist da</source>
        <translation>A new version of Quorvel is available</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update wird geladen …</source>
        <translation>Downloading Update…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update bereit</source>
        <translation>Update Ready</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update nicht möglich</source>
        <translation>Update Not Possible</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Der Update-Feed von Quorvel wird gelesen.</source>
        <translation>Reading the Quorvel update feed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Version %1 ist die neueste verfügbare Version.</source>
        <translation>Version %1 is the newest version available.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel %1 ist verfügbar – installiert ist Version %2. Das Update wird vor dem Entpacken auf die Signatur des Herstellers geprüft.</source>
        <translation>Quorvel %1 is available; you have version %2. The update’s developer signature is verified before it’s unpacked.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Quorvel %1 wird geladen und geprüft.</source>
        <translation>Downloading and verifying Quorvel %1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel %1 ist geladen und geprüft. Es wird beim Beenden installiert – oder jetzt mit einem Neustart.</source>
        <translation>Quorvel %1 is downloaded and verified. It will be installed when you quit—or now with a restart.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Installieren und neu starten</source>
        <translation>Install and Relaunch</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Beim Beenden installieren</source>
        <translation>Install on Quit</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jetzt neu starten</source>
        <translation>Relaunch Now</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Beim Beenden</source>
        <translation>On Quit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Im Hintergrund weiter</source>
        <translation>Continue in Background</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../updates/selfupdate/SelfUpdaterEngine.cpp" line="+37"/>
        <source>Es wurde nichts verändert.</source>
        <translation>Nothing was changed.</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>Für diese Version von Quorvel ist keine Update-Adresse hinterlegt – es wird nicht nach Updates gesucht.</source>
        <translation>This version of Quorvel has no update address, so it won’t check for updates.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Für diese Version von Quorvel ist kein Schlüssel für die Update-Signatur hinterlegt – es wird nicht nach Updates gesucht.</source>
        <translation>This version of Quorvel has no key for the update signature, so it won’t check for updates.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Update-Adresse von Quorvel ist nicht verschlüsselt (kein https).</source>
        <translation>The Quorvel update address isn’t encrypted (no https).</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Der Update-Feed von Quorvel ließ sich nicht laden oder lesen.</source>
        <translation>The Quorvel update feed couldn’t be loaded or read.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Die Download-Adresse des Updates ist nicht verschlüsselt (kein https).</source>
        <translation>The update’s download address isn’t encrypted (no https).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Update ist nicht vom Hersteller signiert.</source>
        <translation>The update isn’t signed by the developer.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Der Arbeitsordner für das Update ließ sich nicht anlegen.</source>
        <translation>The working folder for the update couldn’t be created.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Der Download wurde auf eine unverschlüsselte Adresse umgeleitet.</source>
        <translation>The download was redirected to an unencrypted address.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Das Update enthält keine Programmdatei.</source>
        <translation>The update contains no app.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die geladene Version ist nicht neuer als die installierte.</source>
        <translation>The downloaded version isn’t newer than the installed one.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Das vorbereitete Update wurde verändert und wird nicht installiert.</source>
        <translation>The prepared update has been modified and won’t be installed.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Das vorbereitete Update enthält eine andere App.</source>
        <translation>The prepared update contains a different app.</translation>
    </message>
</context>
<context>
    <name>ServiceRegistration</name>
    <message>
        <location filename="../../platform/ServiceRegistration.cpp" line="+30"/>
        <source>systemctl hat nicht rechtzeitig geantwortet.</source>
        <translation>systemctl did not answer in time.</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>systemctl wurde nicht gefunden.</source>
        <translation>systemctl was not found.</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>Der Hilfsdienst lässt sich von hier aus nicht einrichten: Welches Programm „%1“ startet, ist nicht eindeutig.</source>
        <translation>The helper service cannot be set up from here: which program “%1” starts is not clear.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Der Hilfsdienst lässt sich von hier aus nicht einrichten: „%1“ kann von anderen Benutzern als root verändert werden – dafür muss Quorvel an einem Ort liegen, den nur ein Administrator ändern kann.</source>
        <translation>The helper service cannot be set up from here: “%1” can be changed by users other than root—for that, Quorvel must be in a place that only an administrator can change.</translation>
    </message>
    <message>
        <location line="+122"/>
        <source>Der Ordner für die Anmeldung ließ sich nicht anlegen.</source>
        <translation>The folder for the registration could not be created.</translation>
    </message>
</context>
<context>
    <name>SettingsAboutPage</name>
    <message>
        <location filename="../../screens/settings/SettingsAboutPage.cpp" line="+63"/>
        <source>In diesem Build nicht aktiv</source>
        <translation>Not active in this build</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Noch nie gesucht</source>
        <translation>Never checked</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zuletzt gesucht: %1</source>
        <translation>Last checked: %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bereinigen, warten, aktuell halten, sauber entfernen.</source>
        <translation>Clean up, maintain, keep up to date, remove cleanly.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nach Updates suchen</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatisch nach neuen Versionen suchen</source>
        <translation>Check for new versions automatically</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Neue Versionen automatisch laden und installieren</source>
        <translation>Download and install new versions automatically</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Beta-Versionen erhalten</source>
        <translation>Receive beta versions</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> nach einer neuen Version und zeigt sie mit den Änderungen an. Jede Version ist von PELKAM signiert – Quorvel installiert nur, was diese Prüfung besteht. Beta-Versionen kommen früher, können aber noch Fehler enthalten. Übertragen wird nur die Anfrage nach der Versionsliste.</source>
        <translation> for a new version and shows it with its changes. Every version is signed by PELKAM—Quorvel installs only what passes this check. Beta versions arrive earlier but may still contain bugs. Only the request for the version list is sent.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>In diesem Build ist die Update-Suche von Quorvel nicht aktiv: Quorvel sucht nicht nach neuen Versionen und fragt dafür nirgends an.</source>
        <translation>Quorvel’s update check is not active in this build: Quorvel does not look for new versions and asks nowhere for them.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>In diesem Build ist keine Update-Adresse hinterlegt: Quorvel sucht nicht selbst nach neuen Versionen und fragt dafür nirgends an. Neue Versionen gibt es auf %1.</source>
        <translation>This build has no update address: Quorvel does not look for new versions itself and asks nowhere for them. New versions are available on %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Quorvel sucht täglich auf %1</source>
        <translation>Every day Quorvel looks on %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel sucht auf %1, sobald du „Nach Updates suchen“ drückst,</source>
        <translation>When you press “Check for Updates”, Quorvel looks on %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Anbieter</source>
        <translation>Provider</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entwickler</source>
        <translation>Developer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kontakt</source>
        <translation>Contact</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rechtliches</source>
        <translation>Legal</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Impressum auf %1</source>
        <translation>Legal notice on %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Datenschutz zu Quorvel</source>
        <translation>Quorvel privacy policy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lizenz- und Nutzungsbedingungen</source>
        <translation>Licence and terms of use</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schrift: Quicksand von The Quicksand Project Authors, lizenziert unter der SIL Open Font License 1.1; die runde Schrift von Quorvel ist daraus gemacht.

Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad und Siri sind Marken von Apple Inc., eingetragen in den USA und anderen Ländern und Regionen. Sie werden hier nur genannt, um zu beschreiben, womit Quorvel arbeitet.</source>
        <translation>Typeface: Quicksand by The Quicksand Project Authors, licensed under the SIL Open Font License 1.1; Quorvel&apos;s rounded typeface is made from it.

Apple, Mac, macOS, App Store, Finder, Safari, Spotlight, Time Machine, iCloud, iPhone, iPad, iTunes, Pages, iMovie, Xcode, Rosetta, Launchpad and Siri are trademarks of Apple Inc., registered in the U.S. and other countries and regions. They are named here only to describe what Quorvel works with.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quorvel vollständig entfernen</source>
        <translation>Remove Quorvel completely</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entfernen …</source>
        <translation>Remove…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>App, Einstellungen, Sicherungen, Protokolle, Statistik, Hilfsdienst und Berechtigungen – rückstandslos.</source>
        <translation>App, settings, backups, logs, statistics, helper service and permissions—without a trace.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vorher zeigt Quorvel genau an, was entfernt wird. Startet die App nicht mehr, hilft das Skript „uninstall_quorvel.sh“ in Quorvel.app/Contents/Resources – es macht dasselbe.</source>
        <translation>Quorvel shows exactly what will be removed beforehand. If the app no longer starts, the script “uninstall_quorvel.sh” in Quorvel.app/Contents/Resources helps—it does the same.</translation>
    </message>
    <message>
        <location line="-59"/>
        <source>Ohne Update-Adresse in diesem Build nicht verfügbar</source>
        <translation>Not available in this build without an update address</translation>
    </message>
</context>
<context>
    <name>SettingsDevProfiles</name>
    <message>
        <location filename="../../screens/settings/SettingsDevProfiles.qml" line="+118"/>
        <source>Profile</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+27"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+88"/>
        <location line="+106"/>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="-193"/>
        <source>Profil „%1“ entfernen</source>
        <translation>Remove Profile “%1”</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Browser schließen</source>
        <translation>Quit browsers</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Profil hinzufügen</source>
        <translation>Add profile</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Wie arbeitet ein Profil?</source>
        <translation>How does a profile work?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ein Profil erledigt mehrere Dinge in einem Zug: erst messen, dann einmal fragen, dann arbeiten. „Browser schließen“ beendet laufende Browser vorher freundlich – sonst geben sie ihren Zwischenspeicher nicht her.</source>
        <translation>A profile does several things in one go: first measure, then ask once, then work. “Quit browsers” politely quits running browsers first—otherwise they won’t let go of their caches.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Kacheln im Menüleistensymbol</source>
        <translation>Tiles in the menu bar icon</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>„%1“ nach oben</source>
        <translation>Move “%1” Up</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>„%1“ nach unten</source>
        <translation>Move “%1” Down</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>„%1“ entfernen</source>
        <translation>Remove “%1”</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Hinzufügen:</source>
        <translation>Add:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>„%1“ hinzufügen</source>
        <translation>Add “%1”</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Reihenfolge von oben nach unten entspricht links nach rechts, drei je Reihe. Entfernte Kacheln bleiben als Werkzeug erhalten – sie stehen weiter im Hauptfenster unter Mavrix.</source>
        <translation>The order from top to bottom is left to right, three per row. Removed tiles stay available as tools—they remain in the main window under Mavrix.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Was die Kacheln tun?</source>
        <translation>What do the tiles do?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„KI-Werkzeuge“ leert die Zwischenspeicher von Claude Code, Claude, Cursor, Windsurf, Visual Studio Code und Zed. „Browser“ leert die Zwischenspeicher aller installierten Browser. „Helfer“ zeigt Hilfsprogramme ohne Fenster, die seit mehr als zehn Minuten laufen – Node, Python, Sprachserver, Playwright. „Modelle“ öffnet die lokalen Sprachmodelle in „Bereinigen“; entfernt wird dort, nie aus der Menüleiste. „Frisch starten“ erledigt Browser, KI-Werkzeuge und DNS-Cache in einem Zug.

Anmeldungen, Zugangsdaten, Verläufe und Projekte bleiben in jedem Fall unberührt.</source>
        <translation>“AI tools” empties the caches of Claude Code, Claude, Cursor, Windsurf, Visual Studio Code and Zed. “Browser” empties the caches of all installed browsers. “Helpers” shows windowless helper programs that have been running for more than ten minutes—Node, Python, language servers, Playwright. “Models” opens the local language models in “Cleanup”; they are removed there, never from the menu bar. “Fresh start” takes care of browsers, AI tools and the DNS cache in one go.

Sign-ins, credentials, histories and projects are never touched.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Tastenkürzel</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Von einem anderen Programm belegt – wirkt nicht.</source>
        <translation>Taken by another program—has no effect.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+16"/>
        <source>Taste drücken …</source>
        <translation>Press a key …</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ändern</source>
        <translation>Change</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aufnahme des Tastenkürzels für „%1“ abbrechen</source>
        <translation>Stop Recording the Shortcut for “%1”</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tastenkürzel für „%1“ ändern</source>
        <translation>Change the Shortcut for “%1”</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tastenkürzel für „%1“ entfernen</source>
        <translation>Remove the Shortcut for “%1”</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Wie funktionieren Tastenkürzel?</source>
        <translation>How do keyboard shortcuts work?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gilt systemweit, auch wenn ein anderes Programm vorn ist. Mindestens eine Zusatztaste (⌘, ⌥, ⌃ oder ⇧). Ausgelöst öffnet sich das Menüleistenfenster und zeigt den Vorgang – gefragt wird wie immer, bevor etwas geschieht. Quorvel sieht nur diese Kürzel, nicht deine Tastatur.</source>
        <translation>Works system-wide, even when another program is in front. At least one modifier key (⌘, ⌥, ⌃ or ⇧). When triggered, the menu bar window opens and shows the process—as always, you are asked before anything happens. Quorvel sees only these shortcuts, not your keyboard.</translation>
    </message>
</context>
<context>
    <name>SettingsDeveloperRow</name>
    <message>
        <location filename="../../screens/settings/SettingsDeveloperRow.qml" line="+67"/>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„%1“ entfernen</source>
        <translation>Remove “%1”</translation>
    </message>
    <message>
        <location line="+122"/>
        <source>Eine Minute weniger</source>
        <translation>One minute less</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Eine Minute mehr</source>
        <translation>One minute more</translation>
    </message>
</context>
<context>
    <name>SettingsFooter</name>
    <message>
        <location filename="../../screens/settings/SettingsFooter.qml" line="+84"/>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schließt das Einstellungsfenster</source>
        <translation>Closes the Settings window</translation>
    </message>
</context>
<context>
    <name>SettingsPageModel</name>
    <message>
        <location filename="../../screens/settings/SettingsGeneralPage.cpp" line="+47"/>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Beim Öffnen zeigen</source>
        <translation>Show at launch</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start</source>
        <translation>Startup</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dashboard anzeigen</source>
        <translation>Show Dashboard</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Einstellungen links neben dem Hauptfenster öffnen</source>
        <translation>Open Settings to the left of the main window</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Symbol in der Menüleiste zeigen</source>
        <translation>Show icon in menu bar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Im Hintergrund weiterlaufen</source>
        <translation>Keep running in the background</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsDesignPage.cpp" line="+85"/>
        <location line="+3"/>
        <source>Darstellung</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>„Automatisch“ folgt der Einstellung von macOS.</source>
        <translation>“Automatic” follows the macOS setting.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Fenstergröße</source>
        <translation>Window Size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auf kleineren Bildschirmen wird das Fenster höchstens so groß wie der sichtbare Bereich.</source>
        <translation>On smaller screens, the window is at most as large as the visible area.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hilfetexte</source>
        <translation>Help Tags</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hilfetexte beim Überfahren zeigen</source>
        <translation>Show help tags on hover</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kleine Erklärungen, sobald die Maus über einer Kennzeichnung oder Schaltfläche steht. VoiceOver liest sie auch ausgeschaltet vor.</source>
        <translation>Short explanations as soon as the pointer rests on a label or button. VoiceOver reads them even when they are switched off.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Eine Ecke wählen – das Beispiel erscheint sofort dort.</source>
        <translation>Choose a corner—the example appears there at once.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Meldungen</source>
        <translation>Notices</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Was bedeutet das grüne Leuchten?</source>
        <translation>What does the green glow mean?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nach dem Bereinigen, einer Wartung, einem Update oder dem Deinstallieren leuchtet das Fenster kurz grün auf und zeigt das Ergebnis. Mit „Bewegung reduzieren“ (Bedienungshilfen) nur als sanftes Einblenden.</source>
        <translation>After a cleanup, a maintenance run, an update or an uninstall the window briefly glows green and shows the result. With “Reduce motion” (Accessibility) only as a gentle fade.</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>freigegeben</source>
        <translation>freed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>So sieht es nach dem Bereinigen aus</source>
        <translation>This is how it looks after a cleanup</translation>
    </message>
    <message>
        <location line="-71"/>
        <source>Wo Meldungen erscheinen</source>
        <translation>Where notices appear</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ansehen</source>
        <translation>Preview</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Beispiel zeigen</source>
        <translation>Show example</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt eine Meldung, wie sie beim Beenden oder nach der Update-Suche aussieht.</source>
        <translation>Shows a notice as it appears when quitting or after the update check.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Welche Hinweise zeigt Quorvel?</source>
        <translation>Which notices does Quorvel show?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kurze Hinweise, die Quorvel auch ohne Fenster zeigt: beim Beenden mit ⌘Q und während der Laufwerksprüfung. Sie nehmen nie den Fokus und verschwinden von selbst. Die Mitteilungen von macOS erscheinen oben rechts – „Oben mittig“ hält ihnen den Platz frei.</source>
        <translation>Short notices that Quorvel shows even without a window: when quitting with ⌘Q and during the disk check. They never take the focus and disappear on their own. macOS notifications appear at the top right—“Top Center” keeps that place free for them.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Erfolgs-Animation</source>
        <translation>Success Animation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erfolg mit grünem Leuchten zeigen</source>
        <translation>Show success with a green glow</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsCleanupPage.cpp" line="+81"/>
        <source>Vor dem Bereinigen nachfragen</source>
        <translation>Ask before cleaning up</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>Ziel</source>
        <translation>Destination</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Endgültig löschen statt in den Papierkorb</source>
        <translation>Delete permanently instead of moving to the Trash</translation>
    </message>
    <message>
        <location line="+10"/>
        <location filename="../../screens/settings/SettingsMaintenancePage.cpp" line="+37"/>
        <location filename="../../screens/settings/SettingsUninstallPage.cpp" line="+38"/>
        <location filename="../../screens/settings/SettingsUpdatesPage.cpp" line="+35"/>
        <source>Rückfrage</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../../screens/settings/SettingsUninstallPage.cpp" line="+3"/>
        <source>Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt sich nichts zurückholen.</source>
        <translation>While “Delete permanently” is on, Quorvel always asks—nothing can be restored from there.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ausgeschaltet startet die Auswahl sofort. Eigene Dateien kommen dabei in den Papierkorb und lassen sich zurückholen.</source>
        <translation>When off, the selection starts right away. Your own files go to the Trash and can be restored.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Anzeige</source>
        <translation>Display</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gesperrte Einträge anzeigen</source>
        <translation>Show locked items</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsMaintenancePage.cpp" line="+1"/>
        <source>Vor Wartungsaufgaben nachfragen</source>
        <translation>Ask before maintenance tasks</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsGeneralPage.cpp" line="+70"/>
        <source>Quorvel neu starten?</source>
        <translation>Restart Quorvel?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Damit die neue Sprache gilt, muss Quorvel neu starten.</source>
        <translation>Quorvel must restart for the new language to apply.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jetzt neu starten</source>
        <translation>Restart Now</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Statistik zurücksetzen?</source>
        <translation>Reset statistics?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Summe und der Verlauf beginnen wieder bei null. Es werden keine Dateien verändert.</source>
        <translation>The total and the history start again at zero. No files are changed.</translation>
    </message>
    <message>
        <location line="-57"/>
        <location line="+59"/>
        <source>Zurücksetzen</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsMaintenancePage.cpp" line="+2"/>
        <source>Vor dem Entfernen von Time-Machine-Schnappschüssen nachfragen</source>
        <translation>Ask before removing Time Machine snapshots</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der erste Schalter gilt für „Alle ausführen“, den Neuaufbau des Spotlight-Index und die Laufwerksprüfung: Ausgeschaltet geht es sofort los. Das Entfernen lokaler Schnappschüsse hat einen eigenen Schalter, weil es sich nicht zurückholen lässt – die Backups auf dem Time-Machine-Laufwerk bleiben davon unberührt.</source>
        <translation>The first switch applies to “Run All”, rebuilding the Spotlight index and the disk check: switched off, they start at once. Removing local snapshots has a switch of its own because it cannot be undone—the backups on the Time Machine disk are not affected.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>gewählt</source>
        <translation>chosen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Voreinstellungen zurücksetzen</source>
        <translation>Reset Presets</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Schnell, Gründlich und Eigene gelten danach wieder so, wie Quorvel sie mitbringt, und „Gründlich“ ist gewählt.</source>
        <translation>Quick, Thorough and Custom are then as Quorvel ships them again, and “Thorough” is chosen.</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsGeneralPage.cpp" line="-101"/>
        <source>Was zeigt das Dashboard?</source>
        <translation>What does the dashboard show?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das Dashboard zeigt die vier Bereiche mit aktuellen Zahlen auf einen Blick. Ausgeblendet verschwindet auch die Schaltfläche „Dashboard“ oben in der Seitenleiste. Gilt ab dem nächsten Öffnen des Fensters.</source>
        <translation>The dashboard shows the four areas with current figures at a glance. Hidden, the “Dashboard” button at the top of the sidebar goes too. Applies from the next time the window opens.</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+5"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Wie das System</source>
        <translation>Match System</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„Wie das System“ folgt der Sprache von macOS. Die gewählte Sprache gilt nach einem Neustart von Quorvel.</source>
        <translation>“Match System” follows the language of macOS. The chosen language applies after Quorvel restarts.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Beim Anmelden starten</source>
        <translation>Start at Login</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Wie arbeitet Quorvel im Hintergrund?</source>
        <translation>How does Quorvel work in the background?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Über das Symbol in der Menüleiste erreichst du Quorvel auch, wenn das Fenster geschlossen ist. Die Update-Suche im Hintergrund braucht beides.</source>
        <translation>The menu bar icon reaches Quorvel even when the window is closed. The update search in the background needs both.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>„Im Hintergrund weiterlaufen“: ⌘Q schließt das Fenster und legt Quorvel in die Menüleiste, damit die Update-Suche weiterläuft – ein zweites ⌘Q beendet es vollständig. Beim Anmelden startet Quorvel dann gleich unsichtbar im Hintergrund. Ausgeschaltet beendet ⌘Q sofort.</source>
        <translation>“Keep running in the background”: ⌘Q closes the window and puts Quorvel in the menu bar so the update search keeps running—a second ⌘Q quits it completely. At login Quorvel then starts invisibly in the background. Switched off, ⌘Q quits at once.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Insgesamt freigegeben: %1</source>
        <translation>Freed in total: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Seit %1</source>
        <translation>Since %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>d. MMMM yyyy</source>
        <comment>langes Datum</comment>
        <translation>MMMM d, yyyy</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zählt, was Bereinigen, löschbarer Speicher und Deinstallieren wirklich freigegeben haben – zu sehen auf dem Dashboard.</source>
        <translation>Counts what cleaning up, purgeable space and uninstalling really freed—shown on the dashboard.</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsUpdatesPage.cpp" line="+1"/>
        <source>Vor dem Aktualisieren nachfragen</source>
        <translation>Ask before updating</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ausgeschaltet lädt und installiert Quorvel ein Update gleich nach dem Klick. Signatur, Entwickler und Prozessor prüft es in jedem Fall.</source>
        <translation>When off, Quorvel downloads and installs an update right after the click. It always checks the signature, developer, and processor.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prüfung</source>
        <translation>Checking</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatisch prüfen</source>
        <translation>Check automatically</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 6 Stunden</source>
        <translation>Every 6 hours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 12 Stunden</source>
        <translation>Every 12 hours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Täglich</source>
        <translation>Daily</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wöchentlich</source>
        <translation>Weekly</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nur von Hand</source>
        <translation>Manually only</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mitteilung, wenn neue Updates verfügbar sind</source>
        <translation>Notify me when new updates are available</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Geprüft wird im Hintergrund, solange Quorvel läuft (Symbol in der Menüleiste). Jedes Update wird nur einmal gemeldet.</source>
        <translation>Checks run in the background while Quorvel is running (icon in the menu bar). Each update is announced only once.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bedienungshilfen</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Freigeben</source>
        <translation>Allow</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Damit „In der App aktualisieren“ den Menüpunkt „Nach Updates suchen“ direkt öffnet.</source>
        <translation>So that “Update in App” opens the “Check for Updates” menu item directly.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>In der App aktualisieren</source>
        <translation>Update in App</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Liste</source>
        <translation>List</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Papierkorb-Symbol zum Deinstallieren zeigen</source>
        <translation>Show Trash icon for uninstalling</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt in jeder Zeile ein kleines Papierkorb-Symbol, das die App im Bereich „Deinstallieren“ öffnet. Ausgeschaltet bleibt die Liste ruhiger.</source>
        <translation>Shows a small Trash icon in every row that opens the app in “Uninstall”. Switched off, the list stays calmer.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Datenschutz</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Für die Prüfung fragt Quorvel den Mac App Store, die Update-Server der Hersteller (wie die jeweilige App selbst) und die öffentliche Homebrew-Datenbank (%1). Übertragen werden nur Bundle-IDs bzw. die Anfrage nach dem Update-Verzeichnis – keine persönlichen Daten. Beta- und Testversionen werden nie angeboten.</source>
        <translation>To check, Quorvel asks the Mac App Store, the vendors’ update servers (as each app does itself) and the public Homebrew database (%1). Only bundle IDs or the request for the update feed are sent—no personal data. Beta and test versions are never offered.</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsUninstallPage.cpp" line="-2"/>
        <source>Vor dem Deinstallieren nachfragen</source>
        <translation>Ask before uninstalling</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ausgeschaltet beginnt das Deinstallieren sofort. „Rückgängig machen“ holt die App und ihre Daten danach zurück.</source>
        <translation>Switched off, uninstalling starts at once. “Undo” brings the app and its data back afterwards.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Gefundene Dateien</source>
        <translation>Found Files</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>In den Papierkorb legen (empfohlen)</source>
        <translation>Move to the Trash (recommended)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sofort endgültig löschen</source>
        <translation>Delete permanently right away</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Endgültig gelöschte Dateien lassen sich nicht wiederherstellen – auch nicht aus dem Papierkorb.</source>
        <translation>Files deleted for good cannot be restored—not even from the Trash.</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsPermissionsPage.cpp" line="+70"/>
        <location filename="../../screens/settings/SettingsUninstallPage.cpp" line="+6"/>
        <source>Entfernen</source>
        <translation>Removal</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsUninstallPage.cpp" line="+2"/>
        <source>Auswahl</source>
        <translation>Selection</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>„Vermutlich“ zugehörige Dateien vorab auswählen</source>
        <translation>Preselect files marked “likely”</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apps von Apple anzeigen (z. B. Pages, iMovie, Xcode)</source>
        <translation>Show Apple apps (e.g. Pages, iMovie, Xcode)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Programme, die zu macOS gehören (Safari, Mail, Fotos …), erscheinen nie – sie liegen auf dem schreibgeschützten System-Volume.</source>
        <translation>Programs that are part of macOS (Safari, Mail, Photos …) never appear—they live on the read-only system volume.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Protokolle</source>
        <translation>Logs</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ordner öffnen</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Je App ein Protokoll mit Datum und Pfaden in ~/Library/Logs/Quorvel. Es bleibt, bis du den Vorgang mit „Abschließen“ beendest – dann wird es mit gelöscht.</source>
        <translation>One log per app with date and paths in ~/Library/Logs/Quorvel. It stays until you end the removal with “Finish”—then it is deleted too.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Quorvel nicht mehr nötig?</source>
        <translation>No longer need Quorvel?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel lässt sich selbst genauso sauber entfernen wie jede andere App – rückstandslos, mit allen Einstellungen, Sicherungen, dem Hilfsdienst und den Berechtigungen.</source>
        <translation>Quorvel removes itself as cleanly as any other app—without a trace, with all settings, backups, the helper and the permissions.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zu „Quorvel entfernen“ unter „Über“</source>
        <translation>Go to “Remove Quorvel” under “About”</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsCleanupPage.cpp" line="-30"/>
        <source>Bereiche</source>
        <translation>Areas</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nur eingeschaltete Bereiche werden untersucht. Vorausgewählt wird immer nur, was „sicher“ ist. Vorgabe: Caches, Temporäre Dateien und Papierkorb.</source>
        <translation>Only areas that are switched on are scanned. Only what is “safe” is ever preselected. Default: Caches, Temporary Files and Trash.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Vorgabe wiederherstellen</source>
        <translation>Restore Default</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zwischenspeicher, temporäre Dateien und Protokolle löscht Quorvel immer sofort – im Papierkorb würden sie weiter Platz belegen. Bereiche mit deinen eigenen Dateien (Installer, Downloads, Sicherungen, große Dateien, Reste, Browserdaten) kommen dagegen in den Papierkorb und lassen sich von dort zurückholen. Eingeschaltet werden auch sie endgültig gelöscht: Der Platz ist sofort frei, zurückholen lässt sich nichts mehr. Das Deinstallieren bleibt davon unberührt – „Rückgängig machen“ funktioniert dort weiter.</source>
        <translation>Quorvel always deletes caches, temporary files and logs at once—in the Trash they would still take up space. Areas with your own files (installers, downloads, backups, large files, leftovers, browser data) go to the Trash instead and can be put back from there. Switched on, they are deleted for good too: the space is free at once, nothing can be put back. Uninstalling is not affected—“Undo” keeps working there.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>„Gesperrt“ sind Einträge, die gerade nicht entfernt werden können – z. B. weil die App läuft oder eine Datei geöffnet ist. Ausgeschaltet werden sie nicht aufgelistet.</source>
        <translation>“Locked” are items that cannot be removed right now—for example because the app is running or a file is open. Switched off, they are not listed.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Alter und Größe</source>
        <translation>Age and Size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temporäre Dateien älter als</source>
        <translation>Temporary files older than</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 Tag</source>
        <translation>1 day</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3 Tage</source>
        <translation>3 days</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <source>7 Tage</source>
        <translation>7 days</translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+2"/>
        <source>14 Tage</source>
        <translation>14 days</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Protokolle älter als</source>
        <translation>Logs older than</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>30 Tage</source>
        <translation>30 days</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>90 Tage</source>
        <translation>90 days</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Große Dateien ab</source>
        <translation>Large files from</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>250 MB</source>
        <translation>250 MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>500 MB</source>
        <translation>500 MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 GB</source>
        <translation>1 GB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2 GB</source>
        <translation>2 GB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>5 GB</source>
        <translation>5 GB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>… und nicht geöffnet seit</source>
        <translation>… and not opened for</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3 Monaten</source>
        <translation>3 months</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>6 Monaten</source>
        <translation>6 months</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>1 Jahr</source>
        <translation>1 year</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2 Jahren</source>
        <translation>2 years</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Protokoll</source>
        <translation>Log</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Jede Bereinigung wird mit Datum und Pfad in ~/Library/Logs/Quorvel/Bereinigen.log festgehalten.</source>
        <translation>Every cleanup is recorded with date and path in ~/Library/Logs/Quorvel/Bereinigen.log.</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsDeveloperPage.cpp" line="+93"/>
        <source>&lt;Zwischenspeicher&gt;</source>
        <comment>Platzhalter im Pfad</comment>
        <translation>&lt;cache&gt;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&lt;Profil&gt;</source>
        <comment>Platzhalter im Pfad</comment>
        <translation>&lt;profile&gt;</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Der Name dieses Ordners ist kein gültiger Text (UTF-8) – Quorvel kann ihn nicht sicher ansprechen. Benenne ihn um und wähle ihn erneut.</source>
        <translation>This folder’s name is not valid text (UTF-8)—Quorvel cannot address it safely. Rename it and choose it again.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>„%1“ gibt es nicht mehr.</source>
        <translation>“%1” no longer exists.</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ordner wählen, den „KI-Werkzeuge“ zusätzlich leeren soll.</source>
        <translation>Choose a folder that “AI Tools” should empty as well.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ordner hinzufügen</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Der Zusatz für alle, die tiefer einsteigen – im Menüleistensymbol und beim Bereinigen.</source>
        <translation>The add-on for everyone who goes deeper—in the menu bar icon and when cleaning up.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Bereiche stehen dir zur Verfügung. Sie leeren nur Zwischenspeicher und beenden nur Programme, die dir selbst gehören – jedes Mal erst nach Rückfrage.</source>
        <translation>The areas are at your disposal. They only empty caches and only quit programs that belong to you—each time only after asking.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Bereiche beim Bereinigen</source>
        <translation>Areas in Cleanup</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bereiche aus Mavrix – zu erkennen am grünen Symbol. Sie verhalten sich wie die übrigen: einschalten, suchen, auswählen, bereinigen.</source>
        <translation>Areas from Mavrix—recognizable by the green symbol. They behave like the others: switch on, scan, select, clean up.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Abgeschaltete Werkzeuge werden nicht einmal angesehen. Geleert wird immer nur der Zwischenspeicher – Einstellungen, Verläufe und Projekte bleiben.</source>
        <translation>Tools that are switched off are not even looked at. Only the cache is ever emptied—settings, histories and projects stay.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Abgeschaltete Browser werden nicht einmal angesehen. „&lt;Profil&gt;“ steht für jedes Profil, das der Browser angelegt hat.</source>
        <translation>Browsers that are switched off are not even looked at. “&lt;profile&gt;” stands for every profile the browser has created.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Ordner hinzufügen …</source>
        <translation>Add Folder…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Eigene Ordner</source>
        <translation>Your Own Folders</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diese Ordner leert „KI-Werkzeuge“ zusätzlich. Nur Ordner in deinem Benutzerordner, keine Standardordner wie Dokumente oder Schreibtisch, und nichts, worin Zugangsdaten liegen könnten – das lehnt Quorvel beim Hinzufügen ab.</source>
        <translation>“AI Tools” empties these folders as well. Only folders in your home folder, no standard folders such as Documents or Desktop, and nothing that could hold credentials—Quorvel refuses those when you add them.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Beobachtete Ports</source>
        <translation>Watched Ports</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3000, 5173, 8080</source>
        <translation>3000, 5173, 8080</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ein Helfer gilt als hängend nach</source>
        <translation>A helper counts as hanging after</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 Min.</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Grenzen</source>
        <translation>Limits</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wie wirken Ports und Minuten?</source>
        <translation>How do ports and minutes work?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Ports sieht sich „Ports“ an – höchstens acht, mit Komma getrennt. Die Minuten entscheiden, ab wann ein Hilfsprogramm als hängend gilt; darunter arbeitet es vermutlich noch. Beendet wird in beiden Fällen nur, was dir selbst gehört, und erst nach Rückfrage.</source>
        <translation>“Ports” looks at these ports—at most eight, separated by commas. The minutes decide when a helper program counts as hanging; below that it is probably still working. In both cases only what belongs to you is quit, and only after asking.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Protokoll zeigen</source>
        <translation>Show Log</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Protokoll löschen</source>
        <translation>Delete Log</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Trockenlauf und Protokoll</source>
        <translation>Dry Run and Log</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trockenlauf – nur zeigen, nichts tun</source>
        <translation>Dry run—only show, do nothing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mitschreiben, was Mavrix tut</source>
        <translation>Log what Mavrix does</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Im Trockenlauf misst jede Kachel und zeigt, was sie täte – gefragt wird gar nicht erst, gelöscht wird nichts. Das Protokoll schreibt mit, was begonnen, gefragt, geantwortet und getan wurde; es liegt in „~/Library/Logs/Quorvel/Mavrix.log“ und bleibt auf deinem Mac.</source>
        <translation>In a dry run every tile measures and shows what it would do—nothing is asked, nothing is deleted. The log records what was started, asked, answered and done; it is in “~/Library/Logs/Quorvel/Mavrix.log” and stays on your Mac.</translation>
    </message>
    <message>
        <location filename="../../screens/settings/SettingsPermissionsPage.cpp" line="+41"/>
        <location line="+1"/>
        <source>Festplattenvollzugriff</source>
        <translation>Full Disk Access</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../screens/settings/SettingsUpdatesPage.cpp" line="-16"/>
        <source>Erteilt</source>
        <translation>Granted</translation>
    </message>
    <message>
        <location line="-46"/>
        <source>Freigegeben</source>
        <translation>Approved</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+32"/>
        <source>Systemeinstellungen öffnen</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <location line="-31"/>
        <source>Als Administrator einschalten</source>
        <translation>Switch On as Administrator</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Einmal freigeben</source>
        <translation>Approve once</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nicht verfügbar</source>
        <translation>Not available</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ohne Passwort-Abfragen arbeiten</source>
        <translation>Work without password prompts</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Administratorrechte</source>
        <translation>Administrator rights</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einmal freigegeben, erledigt ein kleiner Hilfsdienst von Quorvel die Schritte, für die macOS sonst jedes Mal das Admin-Passwort verlangt (Updates geschützter Apps, Deinstallieren, Papierkorb, Wartung). Er führt nur fest vorgegebene Schritte aus, prüft jeden Pfad selbst und nimmt Aufträge nur vom signierten Quorvel an – nie etwas im System oder in persönlichen Daten. Das Passwort wird nie gespeichert. „Entfernen“ nimmt die Freigabe jederzeit zurück.</source>
        <translation>Once approved, a small helper service of Quorvel does the steps for which macOS otherwise asks for the admin password every time (updates of protected apps, uninstalling, Trash, maintenance). It runs only fixed steps, checks every path itself and accepts jobs only from the signed Quorvel—never anything in the system or in personal data. The password is never stored. “Remove” takes the approval back at any time.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Quorvel zeigen</source>
        <translation>Show Quorvel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt Quorvel im Finder – von dort in die Liste ziehen, falls die App dort fehlt.</source>
        <translation>Shows Quorvel in the Finder—drag it from there into the list if the app is missing.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Nötig, um Container, Einstellungen, Caches und den Papierkorb aller Apps zu finden.</source>
        <translation>Needed to find the containers, preferences, caches, and Trash of all apps.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Quorvel kann die geschützten Ordner lesen – hier ist nichts weiter zu tun.</source>
        <translation>Quorvel can read the protected folders—there is nothing more to do here.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>In den Systemeinstellungen öffnet sich Datenschutz &amp; Sicherheit › Festplattenvollzugriff. Dort bei Quorvel den Schalter einschalten. Fehlt Quorvel in der Liste (etwa nach einer Neuinstallation): unten auf „+“ klicken und Quorvel aus dem Programme-Ordner wählen – oder mit „Quorvel zeigen“ die App aus dem Finder in die Liste ziehen. Die Anzeige hier springt von selbst um.</source>
        <translation>System Settings opens at Privacy &amp; Security › Full Disk Access. Turn on the switch for Quorvel there. If Quorvel is missing from the list (for example after a reinstall): click “+” below and choose Quorvel from the Applications folder—or drag the app from the Finder into the list with “Show Quorvel”. The display here switches by itself.</translation>
    </message>
</context>
<context>
    <name>SettingsRemovalSheet</name>
    <message>
        <location filename="../../screens/settings/SettingsRemovalSheet.qml" line="+70"/>
        <source>Quorvel vollständig entfernen?</source>
        <translation>Remove Quorvel completely?</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Endgültig – das lässt sich nicht rückgängig machen.</source>
        <translation>Permanent—this cannot be undone.</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Ein eigenes Fenster „Quorvel entfernen“ zeigt jeden Schritt; Quorvel beendet sich dabei und wird gelöscht. Am Ende bestätigst du mit „OK“ – danach ist nichts mehr von Quorvel auf diesem Mac. Deine anderen Apps, ihre Daten und der Papierkorb bleiben unberührt.</source>
        <translation>A separate “Remove Quorvel” window shows every step; Quorvel quits and is deleted. At the end you confirm with “OK”—after that nothing of Quorvel is left on this Mac. Your other apps, their data and the Trash stay untouched.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Das Fenster „Quorvel entfernen“ übernimmt – Quorvel beendet sich jetzt.</source>
        <translation>The “Remove Quorvel” window takes over—Quorvel is quitting now.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Wird entfernt …</source>
        <translation>Removing…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Endgültig entfernen</source>
        <translation>Remove Permanently</translation>
    </message>
</context>
<context>
    <name>SettingsStorage</name>
    <message>
        <location filename="../../screens/settings/SettingsStorage.cpp" line="+40"/>
        <source>Alle Änderungen gelten sofort.</source>
        <translation>All changes take effect immediately.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Änderungen gelten nur bis zum Beenden: „%1“ lässt sich nicht schreiben.</source>
        <translation>Changes last only until you quit: “%1” cannot be written.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Einstellungen zurückgesetzt</source>
        <translation>Settings reset</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Datei mit deinen Einstellungen war beschädigt. Quorvel hat sie als „%1“ aufbewahrt und beginnt mit den Vorgaben.</source>
        <translation>The file with your settings was damaged. Quorvel kept it as “%1” and starts with the defaults.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Einstellungen werden nicht gesichert</source>
        <translation>Settings are not being saved</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Quorvel kann „%1“ nicht schreiben. Was du jetzt änderst, gilt nur, bis Quorvel endet.</source>
        <translation>Quorvel cannot write “%1”. What you change now lasts only until Quorvel quits.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Im Finder zeigen</source>
        <translation>Show in Finder</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+14"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <location filename="../../screens/settings/SettingsTab.cpp" line="+28"/>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Design</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Berechtigungen</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Über</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <location filename="../../screens/settings/SettingsView.qml" line="+31"/>
        <source>Einstellungsbereiche</source>
        <translation>Settings sections</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <location filename="../../app/qml/SettingsWindow.qml" line="+16"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <location filename="../../foundation/Shell.cpp" line="+165"/>
        <source>Das Programm %1 wurde nicht gefunden.</source>
        <translation>The tool %1 wasn’t found.</translation>
    </message>
    <message>
        <location line="+205"/>
        <source>Zeitüberschreitung</source>
        <translation>Timed out</translation>
    </message>
</context>
<context>
    <name>SidebarRow</name>
    <message>
        <location filename="../../app/qml/SidebarRow.qml" line="+74"/>
        <source>%1 verfügbar</source>
        <translation>%1 available</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <location filename="../../app/SingleInstance.cpp" line="+23"/>
        <source>Quorvel läuft schon auf diesem Benutzerordner (Prozess %1) – dieser zweite Start endet.</source>
        <translation>Quorvel is already running on this home folder (process %1); this second start ends.</translation>
    </message>
</context>
<context>
    <name>SparkleFeed</name>
    <message>
        <location filename="../../updates/BundleNetwork.cpp" line="+48"/>
        <source>Der Update-Feed der App ließ sich nicht laden (%1).</source>
        <translation>The app&apos;s update feed could not be loaded (%1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Datei nicht lesbar</source>
        <translation>file not readable</translation>
    </message>
    <message>
        <location filename="../../updates/SparkleFeed.cpp" line="+54"/>
        <source>Der Update-Feed der App ist in einer Zeichenkodierung geschrieben, die nicht gelesen werden kann.</source>
        <translation>The app’s update feed is written in a character encoding that cannot be read.</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Der Update-Feed der App ist kein lesbarer Appcast.</source>
        <translation>The app&apos;s update feed is not a readable appcast.</translation>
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
        <location filename="../../foundation/Trash.cpp" line="+419"/>
        <source>„%1“ wurde nicht verschoben: Quorvel kann den Schritt nicht vorab festhalten.</source>
        <translation>“%1” was not moved: Quorvel cannot record the step beforehand.</translation>
    </message>
    <message>
        <location line="-71"/>
        <source>Ungültiger Pfad</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <location line="-160"/>
        <source>Der Papierkorb-Ordner „%1“ ist ein Verweis auf einen anderen Ort</source>
        <translation>The Trash folder “%1” is a link to another place</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An der Stelle des Papierkorb-Ordners „%1“ liegt kein Ordner</source>
        <translation>There is no folder where the Trash folder “%1” should be</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Papierkorb-Ordner „%1“ ist ein eingehängtes Volume oder ein eingebundener Ordner</source>
        <translation>The Trash folder “%1” is a mounted volume or a bound folder</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Papierkorb-Ordner „%1“ gehört einem anderen Benutzer</source>
        <translation>The Trash folder “%1” belongs to another user</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Papierkorb-Ordner „%1“ gehört weder dir noch dem System</source>
        <translation>The Trash folder “%1” belongs neither to you nor to the system</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Im Papierkorb-Ordner „%1“ können andere Benutzer deinen Papierkorb austauschen</source>
        <translation>In the Trash folder “%1”, other users can swap your Trash</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Papierkorb-Ordner „%1“ ist für andere Benutzer zugänglich</source>
        <translation>The Trash folder “%1” is open to other users</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Papierkorb-Ordner „%1“ lässt sich nicht öffnen</source>
        <translation>The Trash folder “%1” can’t be opened</translation>
    </message>
    <message>
        <location line="+130"/>
        <source>„%1“ ist nicht mehr vorhanden – nichts wurde verschoben.</source>
        <translation>“%1” no longer exists—nothing was moved.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>„%1“ wurde inzwischen ersetzt – nichts wurde verschoben.</source>
        <translation>“%1” was replaced in the meantime—nothing was moved.</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>„%1“ enthält den Papierkorb selbst – nichts wurde verschoben.</source>
        <translation>“%1” contains the Trash itself—nothing was moved.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Der Papierkorb „%1“ lässt sich nicht anlegen.</source>
        <translation>The Trash “%1” can’t be created.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 – nichts wurde verschoben.</source>
        <translation>%1—nothing was moved.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>„%1“ wurde beim Verschieben ersetzt – das ersetzende Objekt liegt jetzt im Papierkorb („%2“).</source>
        <translation>“%1” was replaced while it was being moved—the item that replaced it is now in the Trash (“%2”).</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>„%1“ liegt nicht auf dem Laufwerk seines Papierkorbs – nichts wurde verschoben.</source>
        <translation>“%1” isn’t on the same drive as its Trash—nothing was moved.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>„%1“ ließ sich nicht in den Papierkorb legen.</source>
        <translation>“%1” couldn’t be moved to the Trash.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Im Papierkorb ist kein freier Name für „%1“ zu finden.</source>
        <translation>There’s no free name for “%1” in the Trash.</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <location filename="../../app/TrayIcon.cpp" line="+100"/>
        <source>Quorvel, sucht nach Updates</source>
        <translation>Quorvel, checking for updates</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Quorvel, %n Updates verfügbar</source>
        <translation>
            <numerusform>Quorvel, %n update available</numerusform>
            <numerusform>Quorvel, %n updates available</numerusform>
        </translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Quorvel öffnen</source>
        <translation>Open Quorvel</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>TrayPanel</name>
    <message>
        <location filename="../../app/qml/TrayPanel.qml" line="+15"/>
        <source>Quorvel-Menüleiste</source>
        <translation>Quorvel menu bar</translation>
    </message>
</context>
<context>
    <name>UninstallShortcut</name>
    <message>
        <location filename="../../screens/updates/UpdateRowColumns.cpp" line="+131"/>
        <source>„%1“ deinstallieren – öffnet „Deinstallieren“ mit dieser App</source>
        <translation>Uninstall “%1”—opens “Uninstall” with this app</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 deinstallieren</source>
        <translation>Uninstall %1</translation>
    </message>
</context>
<context>
    <name>UninstallView</name>
    <message>
        <location filename="../../screens/uninstall/UninstallView.qml" line="+85"/>
        <source>Keine App ausgewählt</source>
        <translation>No App Selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wähle links eine App aus oder ziehe eine App aus dem Finder hierher. Quorvel sucht dann alle zugehörigen Dateien – entfernt wird erst, wenn du es bestätigst.</source>
        <translation>Choose an app on the left or drag an app here from the Finder. Quorvel then looks for all its files—nothing is removed until you confirm.</translation>
    </message>
</context>
<context>
    <name>UninstallViewModel</name>
    <message>
        <location filename="../../screens/uninstall/UninstallViewModel.cpp" line="+170"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zuletzt benutzt</source>
        <translation>Last used</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Apps werden gesucht …</source>
        <translation>Looking for apps …</translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>%n Apps</source>
        <translation>
            <numerusform>%n app</numerusform>
            <numerusform>%n apps</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wird eingelesen …</source>
        <translation>Reading …</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Neu einlesen</source>
        <translation>Reload</translation>
    </message>
</context>
<context>
    <name>UpdateArrangement</name>
    <message>
        <location filename="../../screens/updates/UpdateVocabulary.cpp" line="+132"/>
        <source>Nach Name</source>
        <translation>By Name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nach Update-Art</source>
        <translation>By Update Type</translation>
    </message>
</context>
<context>
    <name>UpdateCenter</name>
    <message>
        <location filename="../../updates/center/Checking.cpp" line="+170"/>
        <source>Erkannt beim Prüfen</source>
        <translation>Detected during check</translation>
    </message>
    <message>
        <location filename="../../updates/center/Confirming.cpp" line="+16"/>
        <source>Aktualisiert: %1 → %2</source>
        <translation>Updated: %1 → %2</translation>
    </message>
    <message>
        <location line="+96"/>
        <location filename="../../updates/center/Notifying.cpp" line="+102"/>
        <source>„%1“ aktualisiert</source>
        <translation>“%1” updated</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location filename="../../updates/center/Notifying.cpp" line="-31"/>
        <source> und weitere</source>
        <translation> and more</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n Updates verfügbar</source>
        <translation>
            <numerusform>%n update available</numerusform>
            <numerusform>%n updates available</numerusform>
        </translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Jetzt auf Version %1.</source>
        <translation>Now on version %1.</translation>
    </message>
    <message>
        <location filename="../../updates/center/Restoring.cpp" line="+47"/>
        <source>„%1“ ließ sich nicht beenden. Bitte die App schließen und erneut versuchen.</source>
        <translation>“%1” couldn’t be quit. Please close the app and try again.</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>Die vorherige Version von „%1“ ließ sich nicht wiederherstellen: %2</source>
        <translation>The previous version of “%1” couldn’t be restored: %2</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>„%1“ ist wieder auf Version %2. Die neuere Version liegt im Papierkorb.</source>
        <translation>“%1” is back on version %2. The newer version is in the Trash.</translation>
    </message>
    <message>
        <location filename="../../updates/center/RowActions.cpp" line="+46"/>
        <source>Im App Store geöffnet – dort auf „Aktualisieren“ klicken.</source>
        <translation>Opened in the App Store; click “Update” there.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Im App Store</source>
        <translation>In the App Store</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+211"/>
        <source>Download-Seite geöffnet – neue Version in den Programme-Ordner legen.</source>
        <translation>Download page opened; put the new version in the Applications folder.</translation>
    </message>
    <message>
        <location line="-210"/>
        <location line="+211"/>
        <source>Von der Download-Seite</source>
        <translation>From the download page</translation>
    </message>
    <message>
        <location line="-192"/>
        <source>„Nach Updates suchen“ wurde in der App geöffnet.</source>
        <translation>“Check for Updates” was opened in the app.</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+4"/>
        <source>In der App</source>
        <translation>In the app</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>App geöffnet. </source>
        <translation>App opened. </translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Installer von macOS geöffnet – bitte dort fortfahren. Die bisherige Version ist gesichert; geht etwas schief, legt Quorvel sie automatisch zurück.</source>
        <translation>The macOS installer is open; please continue there. The previous version is backed up; if something goes wrong, Quorvel puts it back automatically.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Über Quorvel und den Installer von macOS</source>
        <translation>Through Quorvel and the macOS installer</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Über Quorvel – ohne Signaturprüfung</source>
        <translation>Through Quorvel, without signature check</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Über Quorvel installiert</source>
        <translation>Installed through Quorvel</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>%1 ist nicht installiert.</source>
        <translation>%1 isn’t installed.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 geöffnet – dort „%2“ aktualisieren.</source>
        <translation>%1 opened; update “%2” there.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Über %1</source>
        <translation>Through %1</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>„%1“ ließ sich nicht beenden. Bitte die App selbst schließen und neu öffnen.</source>
        <translation>“%1” couldn’t be quit. Please close the app yourself and open it again.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>„%1“ ließ sich nicht wieder öffnen.</source>
        <translation>“%1” couldn’t be reopened.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Neu gestartet – die App installiert das bereitliegende Update %1.</source>
        <translation>Relaunched; the app is installing the pending update %1.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neustart der App</source>
        <translation>App relaunch</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Direkt-Download gestartet – die geladene Datei öffnen und die App in den Programme-Ordner ziehen.</source>
        <translation>Direct download started; open the downloaded file and drag the app to the Applications folder.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Direkt-Download</source>
        <translation>Direct download</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Nicht alle DMG-Dateien ließen sich in den Papierkorb legen: %1.</source>
        <translation>Not all DMG files could be moved to the Trash: %1.</translation>
    </message>
    <message>
        <location filename="../../updates/center/Schedule.cpp" line="+95"/>
        <source>Erkannt – App wurde aktualisiert</source>
        <translation>Detected: the app was updated</translation>
    </message>
    <message>
        <location filename="../../updates/center/UpdateCenter.cpp" line="+355"/>
        <source>Vom Updater der App als aktuell bestätigt</source>
        <translation>Confirmed as up to date by the app’s updater</translation>
    </message>
    <message>
        <location filename="../../updates/center/Watching.cpp" line="+49"/>
        <source>Update wird beobachtet</source>
        <translation>Watching for the update</translation>
    </message>
    <message>
        <location line="+109"/>
        <source>Kein Update festgestellt – Beobachtung nach 3 Stunden beendet.</source>
        <translation>No update detected; stopped watching after 3 hours.</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>„%1“ liegt jetzt in Version %2 vor, ist aber nicht in Ordnung (%3). Bitte die App neu vom Hersteller installieren.</source>
        <translation>“%1” is now on version %2 but isn’t in working order (%3). Please reinstall the app from the developer.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Neue Version %1 erkannt – wird geprüft, sobald die Installation abgeschlossen ist …</source>
        <translation>New version %1 detected; it will be checked as soon as the installation finishes…</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Installer beendet – „%1“ ist unverändert (%2).</source>
        <translation>Installer finished; “%1” is unchanged (%2).</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Die Installation ist gescheitert (%1). Quorvel hat die bisherige Version %2 wiederhergestellt.</source>
        <translation>The installation failed (%1). Quorvel restored the previous version %2.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Die Installation ist gescheitert (%1), und die bisherige Version ließ sich nicht automatisch wiederherstellen: %2 Die Sicherung liegt unter „%3“.</source>
        <translation>The installation failed (%1), and the previous version couldn’t be restored automatically: %2 The backup is at “%3”.</translation>
    </message>
    <message>
        <location filename="../../updates/center/RowActions.cpp" line="+2"/>
        <source>Seit dem Update ersetzt oder verändert und daher nicht in den Papierkorb gelegt: %1.</source>
        <translation>Replaced or changed since the update, so not moved to the Trash: %1.</translation>
    </message>
</context>
<context>
    <name>UpdateChecker</name>
    <message>
        <location filename="../../updates/UpdateChecker.cpp" line="+32"/>
        <source>Keine Update-Quelle gefunden</source>
        <translation>No update source found</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Der Homebrew-Katalog ließ sich nicht laden – bitte später erneut prüfen.</source>
        <translation>The Homebrew catalogue could not be loaded. Please check again later.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die App prüft selbst auf Updates – eine öffentliche Versionsangabe gibt es nicht.</source>
        <translation>The app checks for updates itself; there’s no public version information.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine öffentliche Versionsangabe gefunden.</source>
        <translation>No public version information found.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Öffentlich genannt: %1. Ob sie für diesen Mac (%2) bereitsteht, entscheidet der Updater der App – er bietet sie an, sobald sie passt.</source>
        <translation>Publicly listed: %1. Whether it’s available for this Mac (%2) is up to the app’s updater; it offers it as soon as it fits.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Öffentlich genannt: %1. Ob sie auf diesem Mac (%2) läuft, ist nicht belegt – bitte vor dem Laden auf der Seite des Herstellers prüfen.</source>
        <translation>Publicly listed: %1. Whether it runs on this Mac (%2) isn’t confirmed; please check the developer’s website before downloading.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Wird über %1 aktualisiert.</source>
        <translation>Updated through %1.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Version %1 steht beim Hersteller für diesen Mac bereit. Die App installiert sie selbst – oder per Direkt-Download.</source>
        <translation>Version %1 is available from the developer for this Mac. The app installs it itself, or use the direct download.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Keine neuere Version für diesen Mac (%1).</source>
        <translation>No newer version for this Mac (%1).</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Die Abfrage beim App Store ist fehlgeschlagen – bitte später erneut prüfen.</source>
        <translation>The App Store query failed. Please check again later.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Im App Store nicht (mehr) zu finden – etwa weil die App eingestellt wurde oder eine iPad-App ist.</source>
        <translation>Not (or no longer) found in the App Store, perhaps because the app was discontinued or is an iPad app.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Der App Store führt sie nur mit der iPhone-Version – ob es für diesen Mac ein Update gibt, zeigt allein der App Store unter „Updates“.</source>
        <translation>The App Store lists it only with the iPhone version; only the App Store, under “Updates”, shows whether there’s an update for this Mac.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Die neueste Version (%1) braucht macOS %2 oder neuer.</source>
        <translation>The latest version (%1) requires macOS %2 or later.</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Neueste Version nicht lesbar</source>
        <translation>Latest version unreadable</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Installierte Version nicht lesbar</source>
        <translation>Installed version unreadable</translation>
    </message>
    <message>
        <location line="-22"/>
        <source>Update auf %1 ist bereits geladen (%2) und wird beim nächsten Start installiert.</source>
        <translation>The update to %1 is already downloaded (%2) and will be installed at the next launch.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Öffentlich genannt: %1.</source>
        <translation>Publicly listed: %1.</translation>
    </message>
</context>
<context>
    <name>UpdateGrid</name>
    <message>
        <location filename="../../screens/updates/UpdateGrid.cpp" line="-27"/>
        <source>Was ist neu</source>
        <translation>What’s New</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Überspringen</source>
        <translation>Skip</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wieder anzeigen</source>
        <translation>Show Again</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>In der App prüfen</source>
        <translation>Check in the App</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>App öffnen</source>
        <translation>Open App</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Download-Seite</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Direkt-Download</source>
        <translation>Direct Download</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Updater öffnen</source>
        <translation>Open Updater</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neu starten</source>
        <translation>Restart</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Erneut versuchen</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nicht beobachten</source>
        <translation>Stop Watching</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trotzdem installieren</source>
        <translation>Install Anyway</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>JetBrains Toolbox</source>
        <translation>JetBrains Toolbox</translation>
    </message>
</context>
<context>
    <name>UpdateInfo</name>
    <message>
        <location filename="../../updates/UpdateInfo.cpp" line="+51"/>
        <source>App Store</source>
        <translation>App Store</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update-Server des Herstellers</source>
        <translation>Developer’s update server</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update-Feed der App (electron-updater)</source>
        <translation>The app’s update feed (electron-updater)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Homebrew-Datenbank</source>
        <translation>Homebrew database</translation>
    </message>
</context>
<context>
    <name>UpdateInstaller</name>
    <message>
        <location filename="../../updates/install/Download.cpp" line="+34"/>
        <source>Download fehlgeschlagen: Diese Art von Adresse wird nicht unterstützt.</source>
        <translation>Download failed: this kind of address isn’t supported.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Download fehlgeschlagen: Der Server leitet auf eine unverschlüsselte Adresse um.</source>
        <translation>Download failed: the server redirects to an unencrypted address.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Download fehlgeschlagen: Der Server leitet zu oft weiter (mehr als %1-mal).</source>
        <translation>Download failed: the server redirects too often (more than %1 times).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Download fehlgeschlagen: „%1“ hat sich nicht als vertrauenswürdiger Server ausgewiesen.</source>
        <translation>Download failed: “%1” didn’t identify itself as a trusted server.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Download fehlgeschlagen: Der Server „%1“ wurde nicht gefunden.</source>
        <translation>Download failed: the server “%1” wasn’t found.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Download fehlgeschlagen: Keine Verbindung zum Server „%1“.</source>
        <translation>Download failed: no connection to the server “%1”.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Download fehlgeschlagen: Der Server hat keine brauchbare Antwort geschickt.</source>
        <translation>Download failed: the server didn’t send a usable response.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Für den Download ist auf dem Startvolume nicht genug Platz frei.</source>
        <translation>There isn’t enough free space on the startup volume for the download.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Download ließ sich nicht im Arbeitsordner speichern.</source>
        <translation>The download couldn’t be saved in the working folder.</translation>
    </message>
    <message>
        <location line="+172"/>
        <source>Download fehlgeschlagen: Der Server schickt mehr als die angekündigten %1 Bytes.</source>
        <translation>Download failed: the server sends more than the announced %1 bytes.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Download fehlgeschlagen: Der Server nennt einen Dateinamen mit Steuerzeichen.</source>
        <translation>Download failed: the server names a file name with control characters.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Download fehlgeschlagen: Der Server hat zu lange keine Daten geschickt.</source>
        <translation>Download failed: the server sent no data for too long.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download fehlgeschlagen (HTTP %1).</source>
        <translation>Download failed (HTTP %1).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Download fehlgeschlagen: Die Datei ließ sich nicht lesen.</source>
        <translation>Download failed: the file couldn’t be read.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Download fehlgeschlagen: Die Verbindung brach nach %1 von %2 Bytes ab.</source>
        <translation>Download failed: the connection dropped after %1 of %2 bytes.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Download fehlgeschlagen: Die Verbindung brach nach %1 Bytes ab.</source>
        <translation>Download failed: the connection dropped after %1 bytes.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Download abgebrochen.</source>
        <translation>Download canceled.</translation>
    </message>
    <message>
        <location filename="../../updates/install/Extraction.cpp" line="+38"/>
        <source>Das Disk-Image ließ sich nicht öffnen.</source>
        <translation>The disk image couldn’t be opened.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Im Disk-Image wurde kein Installationspaket gefunden.</source>
        <translation>No installer package was found in the disk image.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das Installationspaket ließ sich nicht kopieren.</source>
        <translation>The installer package couldn’t be copied.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Im Update-Archiv wurde kein Installationspaket gefunden.</source>
        <translation>No installer package was found in the update archive.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Das Disk-Image ließ sich nicht öffnen (evtl. mit Lizenzabfrage). Bitte über die Download-Seite installieren.</source>
        <translation>The disk image couldn’t be opened (it may ask you to accept a license). Please install from the download page.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Im Disk-Image wurde keine passende App gefunden.</source>
        <translation>No matching app was found in the disk image.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die App ließ sich nicht aus dem Disk-Image kopieren.</source>
        <translation>The app couldn’t be copied from the disk image.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das Update-Archiv ließ sich nicht entpacken oder enthält keine passende App.</source>
        <translation>The update archive couldn’t be extracted or contains no matching app.</translation>
    </message>
    <message>
        <location line="+80"/>
        <location line="+137"/>
        <source>Der Ordner „%1“ ließ sich nicht anlegen.</source>
        <translation>The folder “%1” couldn’t be created.</translation>
    </message>
    <message>
        <location line="-130"/>
        <source>Das Disk-Image ist verschlüsselt – bitte über die Download-Seite installieren.</source>
        <translation>The disk image is encrypted. Please install from the download page.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Das Disk-Image ließ sich nicht öffnen: Das Programm „hdiutil“ fehlt.</source>
        <translation>The disk image couldn’t be opened: the tool “hdiutil” is missing.</translation>
    </message>
    <message>
        <location line="+88"/>
        <source>Das Update enthält eine App, die auf Dateien außerhalb des Updates verweist – abgebrochen.</source>
        <translation>The update contains an app that points to files outside the update—cancelled.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Das Update enthält mehrere passende Apps auf derselben Ebene – abgebrochen.</source>
        <translation>The update contains several matching apps at the same level—cancelled.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Das Installationspaket „%1“ ließ sich nicht in den Ordner „%2“ legen.</source>
        <translation>The installer package “%1” couldn’t be placed in the folder “%2”.</translation>
    </message>
    <message>
        <location filename="../../updates/install/InstallRun.cpp" line="+59"/>
        <source>Das Update wurde abgebrochen, weil Quorvel beendet wird. Es wurde nichts verändert.</source>
        <translation>The update was cancelled because Quorvel is quitting. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+59"/>
        <source> (Probelauf – nichts ersetzt)</source>
        <translation> (dry run: nothing replaced)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Das geladene Update enthält Version %1, nicht %2 wie angekündigt – es wurde nichts ersetzt.</source>
        <translation>The downloaded update contains version %1, not %2 as announced—nothing was replaced.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source> (Probelauf – Paket geprüft, nichts installiert)</source>
        <translation> (dry run: package checked, nothing installed)</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Der Installer von macOS ließ sich nicht öffnen. Es wurde nichts verändert.</source>
        <translation>The macOS installer couldn’t be opened. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Keine Download-Adresse im Update-Feed.</source>
        <translation>No download address in the update feed.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Der Arbeitsordner für das Update ließ sich nicht anlegen.</source>
        <translation>The working folder for the update couldn’t be created.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Die geladene Datei ist unvollständig (%1 statt %2 Bytes).</source>
        <translation>The downloaded file is incomplete (%1 of %2 bytes).</translation>
    </message>
    <message>
        <location filename="../../updates/install/InstallStep.cpp" line="+27"/>
        <source>Wird geladen …</source>
        <translation>Downloading…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Signatur, Entwickler und Prozessor werden geprüft …</source>
        <translation>Checking signature, developer, and processor…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bisherige Version wird gesichert …</source>
        <translation>Backing up the previous version…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wird installiert …</source>
        <translation>Installing…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neue Version wird geprüft …</source>
        <translation>Checking the new version…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fehler – bisherige Version wird wiederhergestellt …</source>
        <translation>Error: restoring the previous version…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wird neu gestartet …</source>
        <translation>Relaunching…</translation>
    </message>
    <message>
        <location filename="../../updates/install/Replacement.cpp" line="+26"/>
        <source>Die neue Version ließ sich nicht kopieren. Es wurde nichts verändert.</source>
        <translation>The new version couldn’t be copied. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die bisherige Version ließ sich nicht beiseitelegen. Es wurde nichts verändert.</source>
        <translation>The previous version couldn’t be set aside. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Die neue Version ließ sich nicht kopieren: %1 Es wurde nichts verändert.</source>
        <translation>The new version couldn’t be copied: %1 Nothing was changed.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Die neue Version ließ sich nicht an ihren Platz legen.</source>
        <translation>The new version couldn’t be moved into place.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Die neue Version ließ sich nicht an ihren Platz legen – die bisherige Version ist unverändert.</source>
        <translation>The new version couldn’t be moved into place; the previous version is unchanged.</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+23"/>
        <source>Die neue Version ließ sich nicht installieren.</source>
        <translation>The new version couldn’t be installed.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Quorvel möchte „%1“ aktualisieren. Dafür sind Administratorrechte nötig.</source>
        <translation>Quorvel wants to update “%1”. This requires administrator privileges.</translation>
    </message>
    <message>
        <location filename="../../updates/install/SwapIn.cpp" line="+76"/>
        <source>„%1“ ließ sich nicht beenden. Bitte die App schließen und erneut versuchen.</source>
        <translation>“%1” couldn’t be quit. Please close the app and try again.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>„%1“ ist nicht mehr installiert – es wurde nichts ersetzt.</source>
        <translation>“%1” is no longer installed—nothing was replaced.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>„%1“ liegt inzwischen in Version %2 vor, nicht mehr in %3 – es wurde nichts ersetzt.</source>
        <translation>“%1” is now at version %2, no longer %3—nothing was replaced.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die geladene Version %1 ist nicht neuer als die installierte Version %2 von „%3“ – es wurde nichts ersetzt.</source>
        <translation>The downloaded version %1 is not newer than the installed version %2 of “%3”—nothing was replaced.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Das Update wurde abgebrochen: Quorvel konnte nicht vermerken, was es ersetzt. Es wurde nichts verändert.</source>
        <translation>The update was cancelled: Quorvel could not record what it replaces. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Prüfung nach dem Austausch: %1</source>
        <translation>Check after replacing: %1</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Das Update ist fehlgeschlagen (%1) und die bisherige Version ließ sich nicht automatisch zurücklegen: %2 Die Sicherung liegt unter „%3“.</source>
        <translation>The update failed (%1), and the previous version couldn’t be put back automatically: %2 The backup is at “%3”.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Das Update ist fehlgeschlagen (%1). Die bisherige Version %2 wurde wiederhergestellt.</source>
        <translation>The update failed (%1). The previous version %2 was restored.</translation>
    </message>
    <message>
        <location filename="../../updates/install/Verification.cpp" line="+160"/>
        <location line="+4"/>
        <location line="+4"/>
        <source>Signatur oder Schlüssel des Herstellers sind nicht lesbar.</source>
        <translation>The developer’s signature or key can’t be read.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die geladene Datei ließ sich nicht lesen.</source>
        <translation>The downloaded file couldn’t be read.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Die Signatur des Updates passt nicht zum Schlüssel des Herstellers.</source>
        <translation>The update’s signature doesn’t match the developer’s key.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Das Update ist nicht vom Hersteller signiert.</source>
        <translation>The update isn’t signed by the developer.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Das Update wurde unverschlüsselt geladen und ist nicht vom Hersteller signiert.</source>
        <translation>The update was downloaded unencrypted and isn’t signed by the developer.</translation>
    </message>
    <message>
        <location filename="../../updates/install/VerificationTools.cpp" line="+18"/>
        <source>Das Update enthält einen Namen mit Steuerzeichen – abgebrochen.</source>
        <translation>The update contains a name with control characters—cancelled.</translation>
    </message>
    <message>
        <location line="+127"/>
        <source>Das Installationspaket ist nicht gültig signiert.</source>
        <translation>The installer package isn’t validly signed.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Das Installationspaket stammt von einem anderen Entwickler als die App (signiert von: %1).</source>
        <translation>The installer package comes from a different developer than the app (signed by: %1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Das Update enthält eine andere App – abgebrochen.</source>
        <translation>The update contains a different app; canceled.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Das Update enthält keine Programmdatei – abgebrochen.</source>
        <translation>The update contains no executable; canceled.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> Abgebrochen, nichts verändert.</source>
        <translation> Canceled, nothing changed.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Das Update braucht macOS %1 oder neuer – abgebrochen.</source>
        <translation>The update requires macOS %1 or later; canceled.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Die Code-Signatur des Updates ist ungültig.</source>
        <translation>The update’s code signature is invalid.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Das Update stammt von einem anderen Entwickler als die installierte App.</source>
        <translation>The update comes from a different developer than the installed app.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>macOS (Gatekeeper) lehnt das Update ab.</source>
        <translation>macOS (Gatekeeper) rejects the update.</translation>
    </message>
</context>
<context>
    <name>UpdateKind</name>
    <message>
        <location filename="../../screens/updates/UpdateVocabulary.cpp" line="-58"/>
        <source>Direkt installieren</source>
        <translation>Install Directly</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>App Store</source>
        <translation>App Store</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+11"/>
        <source>In der App</source>
        <translation>In the App</translation>
    </message>
    <message>
        <location line="-10"/>
        <location line="+11"/>
        <source>Download-Seite</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Installieren</source>
        <translation>Install</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Im App Store</source>
        <translation>In the App Store</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Quorvel lädt das Update direkt vom Hersteller, prüft Signatur, Entwickler und Prozessor und installiert es.</source>
        <translation>Quorvel downloads the update straight from the vendor, checks its signature, developer and processor, and installs it.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wird im App Store aktualisiert.</source>
        <translation>Updated in the App Store.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die App aktualisiert sich über ihren eigenen Menüpunkt „Nach Updates suchen“.</source>
        <translation>The app updates itself through its own “Check for Updates” menu item.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neue Version von der Download-Seite des Herstellers laden.</source>
        <translation>Download the new version from the vendor’s download page.</translation>
    </message>
</context>
<context>
    <name>UpdateKindFilter</name>
    <message>
        <location line="+160"/>
        <source>Alle Arten (%1)</source>
        <translation>All Types (%1)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>UpdateMechanism</name>
    <message>
        <location filename="../../updates/MechanismDetection.cpp" line="+34"/>
        <source>JetBrains Toolbox</source>
        <translation>JetBrains Toolbox</translation>
    </message>
    <message>
        <location filename="../../updates/UpdateMechanism.cpp" line="+50"/>
        <source>App Store</source>
        <translation>App Store</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Eigener Updater</source>
        <translation>Built-in Updater</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Verwendet Sparkle, das verbreitete Update-System für Mac-Apps. Quorvel kann Updates direkt laden, prüft die Signatur des Herstellers und installiert sie.</source>
        <translation>Uses Sparkle, the common update system for Mac apps. Quorvel can download updates directly, checks the developer’s signature, and installs them.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Verwendet Sparkle, das verbreitete Update-System für Mac-Apps. Die Update-Adresse legt die App intern fest – aktualisiert wird deshalb in der App.</source>
        <translation>Uses Sparkle, the common update system for Mac apps. The app sets its update address internally, so updating happens in the app.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wird über %1 verwaltet und nur dort aktualisiert. Quorvel öffnet %1 – ein Update an %1 vorbei könnte Lizenz oder Verwaltung stören.</source>
        <translation>Managed through %1 and updated only there. Quorvel opens %1; an update that bypasses %1 could interfere with the license or management.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wird über den Mac App Store aktualisiert.</source>
        <translation>Updated through the Mac App Store.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die App (Electron) lädt Updates selbst im Hintergrund und installiert sie beim nächsten Start.</source>
        <translation>The app (Electron) downloads updates itself in the background and installs them at the next launch.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wird über Microsoft AutoUpdate aktualisiert.</source>
        <translation>Updated through Microsoft AutoUpdate.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wird über Google Software Update aktualisiert.</source>
        <translation>Updated through Google Software Update.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die App bringt ein eigenes Update-System mit (Update-Adresse in der App hinterlegt) und aktualisiert sich selbst – meist beim nächsten Start.</source>
        <translation>The app has its own update system (with the update address built into the app) and updates itself, usually at the next launch.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kein bekanntes Update-System erkennbar. Die Version wird – falls möglich – über die öffentliche Homebrew-Datenbank geprüft.</source>
        <translation>No known update system detected. If possible, the version is checked against the public Homebrew database.</translation>
    </message>
</context>
<context>
    <name>UpdateNetwork</name>
    <message>
        <location filename="../../updates/UpdateNetwork.cpp" line="+288"/>
        <source>Zeitüberschreitung</source>
        <translation>timed out</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Antwort zu groß</source>
        <translation>answer too large</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>HTTP %1</source>
        <translation>HTTP %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Antwort abgelehnt</source>
        <translation>answer refused</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Antwort nicht lesbar</source>
        <translation>answer not readable</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>keine Verbindung</source>
        <translation>no connection</translation>
    </message>
</context>
<context>
    <name>UpdateProgressBar</name>
    <message>
        <location filename="../../screens/common/UpdateProgress.cpp" line="+33"/>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 Prozent</source>
        <translation>%1 percent</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>läuft</source>
        <translation>in progress</translation>
    </message>
</context>
<context>
    <name>UpdateRow</name>
    <message>
        <location filename="../../screens/updates/UpdateRow.qml" line="+150"/>
        <source>auf</source>
        <translation>to</translation>
    </message>
    <message>
        <location filename="../../screens/updates/UpdateRowColumns.cpp" line="-86"/>
        <source>Wartet auf das Update …</source>
        <translation>Waiting for the update …</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>App wird geöffnet …</source>
        <translation>Opening app …</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>Öffnet die App im App Store – dort auf „Aktualisieren“ klicken.</source>
        <translation>Opens the app in the App Store—click “Update” there.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Öffnet die Download-Seite des Herstellers (%1).</source>
        <translation>Opens the vendor’s download page (%1).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Quorvel lädt das Update direkt vom Hersteller, prüft Signatur, Entwickler und Prozessor, sichert die bisherige Version und installiert dann. Geht etwas schief, kommt die bisherige Version automatisch zurück.</source>
        <translation>Quorvel downloads the update straight from the vendor, checks its signature, developer and processor, backs up the current version and then installs. If anything goes wrong, the current version comes back automatically.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Öffnet die App und – mit der Berechtigung „Bedienungshilfen“ – ihren Menüpunkt „Nach Updates suchen“.</source>
        <translation>Opens the app and—with the “Accessibility” permission—its “Check for Updates” menu item.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>%1 Neueste Version laut: %2.</source>
        <translation>%1 Latest version according to: %2.</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Nicht beobachten</source>
        <translation>Stop Watching</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quorvel wartet nicht mehr auf das Update dieser App.</source>
        <translation>Quorvel stops waiting for this app’s update.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>In der App</source>
        <translation>In the App</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Öffnet die App und – mit „Bedienungshilfen“ – ihren Menüpunkt „Nach Updates suchen“. Quorvel beobachtet, ob das Update durchgeht.</source>
        <translation>Opens the app and—with “Accessibility”—its “Check for Updates” menu item. Quorvel watches whether the update goes through.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Trotzdem installieren</source>
        <translation>Install Anyway</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ohne Signatur- und Entwicklerprüfung installieren – auf eigene Verantwortung.</source>
        <translation>Install without the signature and developer checks—at your own risk.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Download-Seite</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Erneut versuchen</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Was ist neu</source>
        <translation>What’s New</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Überspringen</source>
        <translation>Skip</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diese Version nicht mehr melden. Eine neuere Version erscheint wieder.</source>
        <translation>Stop reporting this version. A newer version shows up again.</translation>
    </message>
</context>
<context>
    <name>UpdateSafety</name>
    <message>
        <location filename="../../updates/install/BackupStore.cpp" line="+93"/>
        <source>Die installierte Version von „%1“ ist beschädigt (%2) und wird nicht gesichert – das Update wurde abgebrochen, es wurde nichts verändert.</source>
        <translation>The installed version of “%1” is damaged (%2) and is not backed up—the update was cancelled, nothing was changed.</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>„%1“ ist nicht lesbar.</source>
        <translation>“%1” isn’t readable.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nicht alle Dateien von „%1“ sind lesbar.</source>
        <translation>Not all files of “%1” are readable.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die bisherige Version lässt sich nicht sichern: „%1“ ist keine gültige App-Kennung. Es wurde nichts verändert.</source>
        <translation>The previous version can’t be backed up: “%1” isn’t a valid app identifier. Nothing was changed.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Zu wenig freier Speicher für eine sichere Aktualisierung (nötig: %1, frei: %2). Es wurde nichts verändert.</source>
        <translation>Not enough free space for a safe update (needed: %1, free: %2). Nothing was changed.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Der Ordner „%1“ für die Sicherung ließ sich nicht anlegen – das Update wurde abgebrochen, es wurde nichts verändert.</source>
        <translation>The backup folder “%1” couldn’t be created—the update was cancelled, nothing was changed.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Die bisherige Version ließ sich nicht vollständig sichern – das Update wurde abgebrochen, es wurde nichts verändert.</source>
        <translation>The previous version couldn’t be fully backed up. The update was canceled; nothing was changed.</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Die Sicherung „%1“ ließ sich nicht ablegen – das Update wurde abgebrochen, es wurde nichts verändert.</source>
        <translation>The backup “%1” couldn’t be stored—the update was cancelled, nothing was changed.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Der Sicherungsbeleg „%1“ ließ sich nicht schreiben – das Update wurde abgebrochen, es wurde nichts verändert.</source>
        <translation>The backup record “%1” couldn’t be written—the update was cancelled, nothing was changed.</translation>
    </message>
    <message>
        <location filename="../../updates/install/PostInstallCheck.cpp" line="+36"/>
        <source>die App ist unvollständig</source>
        <translation>the app is incomplete</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>die App fehlt</source>
        <translation>the app is missing</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>an ihrer Stelle liegt eine andere App</source>
        <translation>a different app is in its place</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <source>die Programmdatei fehlt</source>
        <translation>the executable is missing</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>die Programmdatei ist beschädigt</source>
        <translation>the executable is damaged</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>die Programmdatei läuft nicht auf diesem Mac (%1)</source>
        <translation>the executable doesn’t run on this Mac (%1)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>sie braucht macOS %1 oder neuer</source>
        <translation>it requires macOS %1 or later</translation>
    </message>
    <message>
        <location filename="../../updates/install/BackupStore.cpp" line="-78"/>
        <location filename="../../updates/install/PostInstallCheck.cpp" line="+7"/>
        <source>die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert</source>
        <translation>the code signature is invalid: files are missing or were changed</translation>
    </message>
    <message>
        <location filename="../../updates/install/Restore.cpp" line="+27"/>
        <source>Die Sicherung ließ sich nicht zurückkopieren.</source>
        <translation>The backup couldn’t be copied back.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die vorhandene Version ließ sich nicht beiseitelegen – nichts verändert.</source>
        <translation>The existing version couldn’t be set aside; nothing changed.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die Sicherung ließ sich nicht an ihren Platz legen.</source>
        <translation>The backup couldn’t be moved into place.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Sicherung enthält Version %1, nicht %2 – es wurde nichts verändert.</source>
        <translation>The backup contains version %1, not %2—nothing was changed.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Die Sicherung enthält eine andere App – es wurde nichts verändert.</source>
        <translation>The backup contains a different app—nothing was changed.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die Sicherung ließ sich nicht zurückkopieren: %1</source>
        <translation>The backup couldn’t be copied back: %1</translation>
    </message>
    <message>
        <location line="+111"/>
        <location line="+6"/>
        <location filename="../../updates/install/RestorePrivileged.cpp" line="+35"/>
        <source>Der Vorgang mit Administratorrechten ist fehlgeschlagen.</source>
        <translation>The operation with administrator privileges failed.</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>An ihrer Stelle liegt inzwischen Version %1, nicht %2 – es wurde nichts verändert.</source>
        <translation>Version %1 is now in its place, not %2—nothing was changed.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quorvel stellt „%1“ in der bisherigen Version %2 wieder her.</source>
        <translation>Quorvel is restoring “%1” to the previous version %2.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Die Sicherung von „%1“ ist unvollständig.</source>
        <translation>The backup of “%1” is incomplete.</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Nach dem Wiederherstellen ist %1.</source>
        <translation>After restoring, %1.</translation>
    </message>
    <message>
        <location filename="../../updates/install/RestorePrivileged.cpp" line="+1"/>
        <source>Abgebrochen – kein Admin-Passwort eingegeben.</source>
        <translation>Canceled—no administrator password entered.</translation>
    </message>
</context>
<context>
    <name>UpdateStatusPill</name>
    <message>
        <location filename="../../screens/updates/UpdateVocabulary.cpp" line="-97"/>
        <source>Update verfügbar</source>
        <translation>Update Available</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Übersprungen</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update bereit</source>
        <translation>Update Ready</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neu beim Hersteller</source>
        <translation>New from Vendor</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualisiert sich selbst</source>
        <translation>Updates Itself</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht bestätigt</source>
        <translation>Not Confirmed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktuell</source>
        <translation>Up to Date</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Eine neuere Version, die nachweislich zu diesem Mac passt.</source>
        <translation>A newer version that is known to suit this Mac.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diese Version wird nicht mehr gemeldet. Eine noch neuere erscheint wieder.</source>
        <translation>This version is no longer reported. An even newer one shows up again.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das Update ist schon geladen – die App installiert es beim nächsten Start.</source>
        <translation>The update is already downloaded—the app installs it the next time it starts.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Hersteller nennt in der App selbst eine neuere Version für diesen Mac.</source>
        <translation>The vendor names a newer version for this Mac in the app itself.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Die App aktualisiert sich über ihren eigenen Updater.</source>
        <translation>The app updates itself through its own updater.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Öffentlich wird eine neuere Version genannt – dass sie auf diesem Mac läuft, ist nicht belegt.</source>
        <translation>A newer version is listed publicly—whether it runs on this Mac isn’t confirmed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die installierte Version ist die neueste für diesen Mac.</source>
        <translation>The installed version is the newest for this Mac.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Für diese App gibt es keine öffentliche Versionsangabe – Quorvel kann nichts Sicheres sagen.</source>
        <translation>There’s no public version information for this app—Quorvel can’t say anything for sure.</translation>
    </message>
</context>
<context>
    <name>UpdatesAvailable</name>
    <message>
        <location filename="../../screens/updates/UpdatesAvailable.qml" line="+34"/>
        <source>Alle Updates alphabetisch oder in Unterrubriken nach Update-Art</source>
        <translation>All updates alphabetically or in sub-sections by kind of update</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Nur eine Update-Art zeigen</source>
        <translation>Show only one kind of update</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Für diese Update-Art gibt es gerade nichts.</source>
        <translation>There is nothing of this kind of update right now.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Alle zeigen</source>
        <translation>Show All</translation>
    </message>
</context>
<context>
    <name>UpdatesNotice</name>
    <message>
        <location filename="../../screens/updates/UpdatesNotice.qml" line="+28"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UpdatesSummary</name>
    <message>
        <location filename="../../screens/updates/UpdatesSummary.qml" line="+80"/>
        <source>Jetzt prüfen</source>
        <translation>Check Now</translation>
    </message>
</context>
<context>
    <name>UpdatesTexts</name>
    <message>
        <location filename="../../screens/updates/UpdatesRows.cpp" line="+130"/>
        <source>Wieder anzeigen</source>
        <translation>Show Again</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+6"/>
        <source>App öffnen</source>
        <translation>Open App</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>„%1“ öffnen</source>
        <translation>Open “%1”</translation>
    </message>
    <message>
        <location filename="../../screens/updates/UpdatesTexts.cpp" line="+21"/>
        <source>Keine App ließ sich prüfen</source>
        <translation>No app could be checked</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keine Updates gefunden</source>
        <translation>No updates found</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alles aktuell</source>
        <translation>Everything up to date</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 Update verfügbar</source>
        <translation>1 update available</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 Updates verfügbar</source>
        <translation>%1 updates available</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Updates werden gesucht</source>
        <translation>Looking for updates</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Noch nicht geprüft</source>
        <translation>Not checked yet</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>automatische Prüfung aus</source>
        <translation>automatic checks off</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>automatisch wöchentlich</source>
        <translation>automatically every week</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>automatisch täglich</source>
        <translation>automatically every day</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>automatisch alle %1 Stunden</source>
        <translation>automatically every %1 hours</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zuletzt geprüft %1</source>
        <translation>Last checked %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Noch keine Prüfung</source>
        <translation>No check yet</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n Apps nicht prüfbar</source>
        <translation>
            <numerusform>%n app not checkable</numerusform>
            <numerusform>%n apps not checkable</numerusform>
        </translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Apps werden gesucht …</source>
        <translation>Looking for apps …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prüfe %1 von %2 …</source>
        <translation>Checking %1 of %2 …</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Installiert %1</source>
        <translation>Installed %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 · Update %2 liegt bereit – wird beim nächsten Start installiert</source>
        <translation>%1 · update %2 is ready—installed at the next launch</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 · neu beim Hersteller: %2</source>
        <translation>%1 · new from the vendor: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 · öffentlich genannt %2</source>
        <translation>%1 · publicly listed %2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Installiert %1 · öffentlich genannt %2 · nicht bestätigt</source>
        <translation>Installed %1 · publicly listed %2 · not confirmed</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Diese Apps haben einen eigenen Updater. Welche Version zu diesem Mac (%1, macOS %2) passt, weiß nur er – deshalb meldet Quorvel hier keine Updates. Was Quorvel in der App selbst findet (bereits geladenes Update, Update-Feed, Download-Adresse), wird direkt angeboten.</source>
        <translation>These apps have their own updater. Only it knows which version suits this Mac (%1, macOS %2)—so Quorvel reports no updates here. What Quorvel finds in the app itself (an update already downloaded, an update feed, a download address) is offered directly.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Bei einigen dieser Apps ließ sich die Update-Quelle nicht abfragen – „Jetzt prüfen“ versucht es erneut. Die anderen haben keine öffentliche Versionsangabe; viele prüfen beim Start selbst auf Updates.</source>
        <translation>For some of these apps the update source couldn’t be reached—“Check Now” tries again. The others have no public version information; many check for updates themselves when they start.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Für diese Apps gibt es keine öffentliche Versionsangabe. Viele prüfen beim Start selbst auf Updates.</source>
        <translation>There is no public version information for these apps. Many check for updates themselves when they start.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Für diese Apps wird irgendwo eine neuere Version genannt – ob sie auf diesem Mac (%1, macOS %2) läuft, ist aber nicht belegt. Deshalb zählt Quorvel sie nicht als Update. Apps mit eigenem Updater bieten sie selbst an, sobald sie passt.</source>
        <translation>A newer version of these apps is listed somewhere—but whether it runs on this Mac (%1, macOS %2) is not confirmed. So Quorvel does not count it as an update. Apps with their own updater offer it themselves once it fits.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>zuklappen</source>
        <translation>collapse</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>aufklappen</source>
        <translation>expand</translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>%1, %n Apps, %2</source>
        <translation>
            <numerusform>%1, %n app, %2</numerusform>
            <numerusform>%1, %n apps, %2</numerusform>
        </translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Direkt-Download</source>
        <translation>Direct Download</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lädt „%1“ direkt vom Hersteller (passend für %2). Quorvel beobachtet die App, bis die neue Version installiert ist.</source>
        <translation>Downloads “%1” directly from the vendor (suited to %2). Quorvel watches the app until the new version is installed.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Öffnet die Download-Seite des Herstellers (%1) – gefunden in der App selbst.</source>
        <translation>Opens the vendor’s download page (%1)—found in the app itself.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffnet die Download-Seite des Herstellers (%1).</source>
        <translation>Opens the vendor’s download page (%1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+32"/>
        <source>Download-Seite</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Neu starten</source>
        <translation>Restart</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update %1 ist bereits geladen. Quorvel beendet „%2“ und öffnet die App wieder – dabei installiert sie das Update selbst.</source>
        <translation>Update %1 is already downloaded. Quorvel quits “%2” and opens the app again—it then installs the update itself.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Updater öffnen</source>
        <translation>Open Updater</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffnet %1 – dort wird „%2“ aktualisiert.</source>
        <translation>Opens %1—“%2” is updated there.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+13"/>
        <source>In der App prüfen</source>
        <translation>Check in the App</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Öffnet die App und – mit der Berechtigung „Bedienungshilfen“ – ihren Menüpunkt „Nach Updates suchen“.</source>
        <translation>Opens the app and—with the “Accessibility” permission—its “Check for Updates” menu item.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Fragt den Updater der App – er weiß, ob die Version für diesen Mac bereitsteht.</source>
        <translation>Asks the app’s updater—it knows whether the version is available for this Mac.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Seite des Herstellers – dort steht, für welche Macs die Version gedacht ist.</source>
        <translation>The vendor’s page—it says which Macs the version is meant for.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Updates verfügbar (%1)</source>
        <translation>Updates available (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alle Arten (%1)</source>
        <translation>All Types (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>„%1“ auf %2 aktualisieren?</source>
        <translation>Update “%1” to %2?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>„%1“ auf die neue Version aktualisieren?</source>
        <translation>Update “%1” to the new version?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Vorher sichert Quorvel die bisherige Version. Ist die App nach dem Update unvollständig oder beschädigt, wird sie automatisch zurückgelegt.</source>
        <translation>Quorvel backs up the current version first. If the app is incomplete or damaged after the update, it is put back automatically.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> Die App wird dafür beendet.</source>
        <translation> The app will be quit for this.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Quorvel lädt das Installationspaket vom Hersteller, prüft Signatur und Entwickler und öffnet es im Installer von macOS – dort bestätigst du die Installation. %1%2</source>
        <translation>Quorvel downloads the installer package from the vendor, checks its signature and developer and opens it in the macOS Installer—you confirm the installation there. %1%2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Quorvel lädt das Update vom Hersteller, prüft Signatur und Entwickler und ersetzt dann die App. %1 Die bisherige Version bleibt gesichert, solange das Update unter „Gerade aktualisiert“ steht.%2</source>
        <translation>Quorvel downloads the update from the vendor, checks its signature and developer and then replaces the app. %1 The previous version stays backed up as long as the update is listed under “Just Updated”.%2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>„%1“ ohne Prüfung installieren?</source>
        <translation>Install “%1” without checks?</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Grund: %1

</source>
        <translation>Reason: %1

</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quorvel kann dann nicht sicherstellen, dass das Update unverändert vom Hersteller stammt. Übersprungen werden Signatur-, Entwickler- und Gatekeeper-Prüfung; App-Kennung, Prozessor und macOS-Version werden weiterhin geprüft. Die bisherige Version wird vorher gesichert und bei einer unvollständigen Installation automatisch zurückgelegt. Du installierst auf eigene Verantwortung.</source>
        <translation>Quorvel then cannot make sure that the update comes unchanged from the vendor. The signature, developer and Gatekeeper checks are skipped; the app identifier, processor and macOS version are still checked. The previous version is backed up first and put back automatically if the installation is incomplete. You install at your own risk.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Gerade aktualisiert (%1)</source>
        <translation>Just Updated (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jetzt aktualisieren</source>
        <translation>Update Now</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auf eigene Verantwortung installieren</source>
        <translation>Install at Your Own Risk</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>UpdatesView</name>
    <message>
        <location filename="../../screens/updates/UpdatesView.qml" line="+95"/>
        <source>Damit Quorvel in einer App direkt „Nach Updates suchen“ öffnen kann, braucht es die Berechtigung „Bedienungshilfen“. Ohne sie wird die App nur geöffnet.</source>
        <translation>For Quorvel to open “Check for Updates” directly in an app, it needs the “Accessibility” permission. Without it the app is only opened.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Freigeben</source>
        <translation>Allow</translation>
    </message>
    <message>
        <location line="+146"/>
        <source>Alle erledigt</source>
        <translation>All Done</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle Updates als erledigt markieren – die Einträge und die gesicherten Vorversionen verschwinden</source>
        <translation>Mark all updates as done—the entries and the backed-up previous versions go away</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Übersprungen</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <location line="+95"/>
        <source>Diese Versionen werden nicht mehr gemeldet. Eine neuere Version erscheint wieder oben.</source>
        <translation>These versions are no longer reported. A newer version appears at the top again.</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>Aktualisieren sich selbst</source>
        <translation>Update Themselves</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffentlich genannt – für diesen Mac nicht bestätigt</source>
        <translation>Publicly listed—not confirmed for this Mac</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktuell</source>
        <translation>Up to Date</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nicht prüfbar</source>
        <translation>Can’t Be Checked</translation>
    </message>
</context>
<context>
    <name>UpdatesViewModel</name>
    <message>
        <location filename="../../screens/updates/UpdatesViewModel.cpp" line="+201"/>
        <source>Liste der Apps neu einlesen und alle auf Updates prüfen (%1)</source>
        <translation>Read the list of apps again and check them all for updates (%1)</translation>
    </message>
</context>
<context>
    <name>UserNotifications</name>
    <message>
        <location filename="../../platform/UserNotifications.cpp" line="+84"/>
        <source>Anzeigen</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>VolumeBounds</name>
    <message>
        <location filename="../../platform/core/VolumeBounds.cpp" line="+302"/>
        <source>„%1“ ist ein eingehängter Ordner und bleibt unberührt.</source>
        <translation>“%1” is a mounted folder and is left untouched.</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>„%1“ enthält einen eingehängten Ordner („%2“) und bleibt unberührt.</source>
        <translation>“%1” holds a mounted folder (“%2”) and is left untouched.</translation>
    </message>
    <message>
        <location line="-63"/>
        <source>„%1“ ist eine eingehängte Datei und bleibt unberührt.</source>
        <translation>“%1” is a mounted file and is left untouched.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>„%1“ bleibt unberührt: Ob dort etwas eingehängt ist, lässt sich hier nicht feststellen.</source>
        <translation>“%1” is left untouched: whether something is mounted there cannot be told here.</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <location filename="../../platform/Workspace.cpp" line="+63"/>
        <source>Auf diesem Rechner fehlt ein Programm, das Ordner und Dateien öffnet (xdg-open).</source>
        <translation>This computer lacks a program that opens folders and files (xdg-open).</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Das Programm zum Öffnen (xdg-open) ließ sich nicht starten.</source>
        <translation>The program for opening (xdg-open) could not be started.</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Diese Systemeinstellung gibt es nur auf dem Mac – unter Linux ist dafür nichts freizugeben.</source>
        <translation>This system setting exists only on the Mac—on Linux there is nothing to grant for it.</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>„%1“ ließ sich nicht öffnen. %2</source>
        <translation>“%1” could not be opened. %2</translation>
    </message>
    <message>
        <location line="-79"/>
        <source>Papierkorb</source>
        <translation>Trash</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>„%1“ gibt es nicht (mehr).</source>
        <translation>“%1” does not exist (any more).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Das Programm zum Öffnen (xdg-open) brach ab.</source>
        <translation>The opener (xdg-open) crashed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Aufruf war fehlerhaft (xdg-open endete mit Status 1).</source>
        <translation>The call was malformed (xdg-open ended with status 1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Desktop fand es nicht (xdg-open endete mit Status 2).</source>
        <translation>The desktop could not find it (xdg-open ended with status 2).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Desktop kennt kein Programm dafür (xdg-open endete mit Status 3).</source>
        <translation>The desktop knows no program for this (xdg-open ended with status 3).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Desktop konnte es nicht öffnen (xdg-open endete mit Status 4).</source>
        <translation>The desktop could not open it (xdg-open ended with status 4).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>xdg-open endete mit Status %1.</source>
        <translation>xdg-open ended with status %1.</translation>
    </message>
    <message>
        <location line="+118"/>
        <source>„%1“ ließ sich nicht im Dateimanager zeigen. %2</source>
        <translation>“%1” could not be shown in the file manager. %2</translation>
    </message>
</context>
<context>
    <name>WorkspaceNotice</name>
    <message>
        <location filename="../../screens/common/WorkspaceNotice.cpp" line="+22"/>
        <source>Nicht verfügbar</source>
        <translation>Not Available</translation>
    </message>
</context>
</TS>
