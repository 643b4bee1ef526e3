<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="de">
<context>
    <name>AppDetailTexts</name>
    <message numerus="yes">
        <location filename="../../screens/uninstall/AppDetailTexts.cpp" line="+120"/>
        <source>%n Einträge (%1) werden endgültig gelöscht. Das lässt sich nicht rückgängig machen.</source>
        <translation>
            <numerusform>%n Eintrag (%1) wird endgültig gelöscht. Das lässt sich nicht rückgängig machen.</numerusform>
            <numerusform>%n Einträge (%1) werden endgültig gelöscht. Das lässt sich nicht rückgängig machen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n Einträge (%1) werden in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst du alles wiederherstellen.</source>
        <translation>
            <numerusform>%n Eintrag (%1) wird in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst du alles wiederherstellen.</numerusform>
            <numerusform>%n Einträge (%1) werden in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst du alles wiederherstellen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+7"/>
        <source>%n Installationsbelege werden ausgetragen, das lässt sich nicht rückgängig machen (das Programm funktioniert trotzdem).</source>
        <translation>
            <numerusform>%n Installationsbeleg wird ausgetragen, das lässt sich nicht rückgängig machen (das Programm funktioniert trotzdem).</numerusform>
            <numerusform>%n Installationsbelege werden ausgetragen, das lässt sich nicht rückgängig machen (das Programm funktioniert trotzdem).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+8"/>
        <source>Achtung: %n ausgewählte Einträge sind nur „vermutlich“ zugehörig – der Name passt, eine eindeutige Zuordnung gibt es nicht. Du hast sie selbst ausgewählt; ob sie wirklich zu „%1“ gehören, liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen oder abwählen.</source>
        <translation>
            <numerusform>Achtung: %n ausgewählter Eintrag ist nur „vermutlich“ zugehörig – der Name passt, eine eindeutige Zuordnung gibt es nicht. Du hast ihn selbst ausgewählt; ob er wirklich zu „%1“ gehört, liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen oder abwählen.</numerusform>
            <numerusform>Achtung: %n ausgewählte Einträge sind nur „vermutlich“ zugehörig – der Name passt, eine eindeutige Zuordnung gibt es nicht. Du hast sie selbst ausgewählt; ob sie wirklich zu „%1“ gehören, liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen oder abwählen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+68"/>
        <source>%n brauchen dein Admin-Passwort</source>
        <translation>
            <numerusform>%n braucht dein Admin-Passwort</numerusform>
            <numerusform>%n brauchen dein Admin-Passwort</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+31"/>
        <source>%1 %n Einträge endgültig gelöscht, %2 frei.</source>
        <translation>
            <numerusform>%1 %n Eintrag endgültig gelöscht, %2 frei.</numerusform>
            <numerusform>%1 %n Einträge endgültig gelöscht, %2 frei.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>%1 %n Einträge liegen im Papierkorb (%2). Der Platz wird frei, sobald du ihn leerst.</source>
        <translation>
            <numerusform>%1 %n Eintrag liegt im Papierkorb (%2). Der Platz wird frei, sobald du ihn leerst.</numerusform>
            <numerusform>%1 %n Einträge liegen im Papierkorb (%2). Der Platz wird frei, sobald du ihn leerst.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+29"/>
        <source>%n Einträge von „%1“ liegen wieder an ihrem alten Platz.</source>
        <translation>
            <numerusform>%n Eintrag von „%1“ liegt wieder an seinem alten Platz.</numerusform>
            <numerusform>%n Einträge von „%1“ liegen wieder an ihrem alten Platz.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupCenter</name>
    <message numerus="yes">
        <location filename="../../cleanup/CleanupCenterClean.cpp" line="+144"/>
        <source>%n Einträge bereinigt</source>
        <translation>
            <numerusform>%n Eintrag bereinigt</numerusform>
            <numerusform>%n Einträge bereinigt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupPrefs</name>
    <message numerus="yes">
        <location filename="../../cleanup/CleanupPrefs.cpp" line="+134"/>
        <source>%n Tage</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupRunner</name>
    <message numerus="yes">
        <location filename="../../cleanup/CleanupRemoval.cpp" line="+255"/>
        <source> (und %n weitere)</source>
        <translation>
            <numerusform> (und %n weitere)</numerusform>
            <numerusform> (und %n weitere)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupScanner</name>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/AiScanner.cpp" line="+105"/>
        <location filename="../../cleanup/scanners/CacheTargets.cpp" line="+35"/>
        <source>%n Ordner · Zwischenspeicher</source>
        <translation>
            <numerusform>%n Ordner · Zwischenspeicher</numerusform>
            <numerusform>%n Ordner · Zwischenspeicher</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CleanupScanner::Scanners</name>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/DeviceBackupsScanner.cpp" line="+103"/>
        <source>Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird endgültig gelöscht.</source>
        <translation>
            <numerusform>Seit über %n Monat nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird endgültig gelöscht.</numerusform>
            <numerusform>Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – wird endgültig gelöscht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in den Papierkorb.</source>
        <translation>
            <numerusform>Seit über %n Monat nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in den Papierkorb.</numerusform>
            <numerusform>Seit über %n Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt in den Papierkorb.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/DownloadsScanner.cpp" line="+71"/>
        <source>%n Ordner – Kopien, die Anhänge bleiben in den E-Mails</source>
        <translation>
            <numerusform>%n Ordner – Kopien, die Anhänge bleiben in den E-Mails</numerusform>
            <numerusform>%n Ordner – Kopien, die Anhänge bleiben in den E-Mails</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/PrivacyScanner.cpp" line="+151"/>
        <source>Listen zuletzt geöffneter Dokumente (%n Apps)</source>
        <translation>
            <numerusform>Liste zuletzt geöffneter Dokumente (%n App)</numerusform>
            <numerusform>Listen zuletzt geöffneter Dokumente (%n Apps)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/TemporaryScanner.cpp" line="+64"/>
        <source>%n temporäre Einträge</source>
        <translation>
            <numerusform>%n temporärer Eintrag</numerusform>
            <numerusform>%n temporäre Einträge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+78"/>
        <source>%n Dateien älter als %1</source>
        <translation>
            <numerusform>%n Datei älter als %1</numerusform>
            <numerusform>%n Dateien älter als %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../../cleanup/scanners/TrashScanner.cpp" line="+37"/>
        <source>%n Objekte</source>
        <translation>
            <numerusform>%n Objekt</numerusform>
            <numerusform>%n Objekte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source> · %n gehören dem System (Admin-Passwort nötig)</source>
        <translation>
            <numerusform> · %n gehört dem System (Admin-Passwort nötig)</numerusform>
            <numerusform> · %n gehören dem System (Admin-Passwort nötig)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DashboardView</name>
    <message numerus="yes">
        <location filename="../../screens/dashboard/DashboardTexts.cpp" line="+45"/>
        <source>%n Updates</source>
        <translation>
            <numerusform>%n Update</numerusform>
            <numerusform>%n Updates</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+22"/>
        <source>%n nicht prüfbar</source>
        <translation>
            <numerusform>%n nicht prüfbar</numerusform>
            <numerusform>%n nicht prüfbar</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MaintenanceTexts</name>
    <message numerus="yes">
        <location filename="../../screens/maintenance/MaintenanceTexts.cpp" line="+45"/>
        <source>Löschbarer Speicher: %n lokale Time-Machine-Schnappschüsse werden entfernt – die Backups auf dem Time-Machine-Laufwerk bleiben.</source>
        <translation>
            <numerusform>Löschbarer Speicher: %n lokaler Time-Machine-Schnappschuss wird entfernt – die Backups auf dem Time-Machine-Laufwerk bleiben.</numerusform>
            <numerusform>Löschbarer Speicher: %n lokale Time-Machine-Schnappschüsse werden entfernt – die Backups auf dem Time-Machine-Laufwerk bleiben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+20"/>
        <source>%n Aufgaben erledigt</source>
        <translation>
            <numerusform>%n Aufgabe erledigt</numerusform>
            <numerusform>%n Aufgaben erledigt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n mit Problem – siehe die jeweilige Karte</source>
        <translation>
            <numerusform>%n mit Problem – siehe die jeweilige Karte</numerusform>
            <numerusform>%n mit Problem – siehe die jeweilige Karte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n angehalten, nicht ausgeführt</source>
        <translation>
            <numerusform>%n angehalten, nicht ausgeführt</numerusform>
            <numerusform>%n angehalten, nicht ausgeführt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n lokale Schnappschüsse werden mit „tmutil“ von macOS entfernt. Damit lassen sich ältere Stände nicht mehr ohne das Time-Machine-Laufwerk zurückholen – die Backups auf dem Time-Machine-Laufwerk selbst bleiben vollständig erhalten. Time Machine legt neue lokale Schnappschüsse automatisch wieder an.</source>
        <translation>
            <numerusform>%n lokaler Schnappschuss wird mit „tmutil“ von macOS entfernt. Damit lassen sich ältere Stände nicht mehr ohne das Time-Machine-Laufwerk zurückholen – die Backups auf dem Time-Machine-Laufwerk selbst bleiben vollständig erhalten. Time Machine legt neue lokale Schnappschüsse automatisch wieder an.</numerusform>
            <numerusform>%n lokale Schnappschüsse werden mit „tmutil“ von macOS entfernt. Damit lassen sich ältere Stände nicht mehr ohne das Time-Machine-Laufwerk zurückholen – die Backups auf dem Time-Machine-Laufwerk selbst bleiben vollständig erhalten. Time Machine legt neue lokale Schnappschüsse automatisch wieder an.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+26"/>
        <source>%n – %1 bis %2</source>
        <translation>
            <numerusform>%n – %1 bis %2</numerusform>
            <numerusform>%n – %1 bis %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n Aufgaben</source>
        <translation>
            <numerusform>%n Aufgabe</numerusform>
            <numerusform>%n Aufgaben</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message numerus="yes">
        <location filename="../../app/TrayIcon.cpp" line="+103"/>
        <source>Quorvel, %n Updates verfügbar</source>
        <translation>
            <numerusform>Quorvel, %n Update verfügbar</numerusform>
            <numerusform>Quorvel, %n Updates verfügbar</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UninstallViewModel</name>
    <message numerus="yes">
        <location filename="../../screens/uninstall/UninstallViewModel.cpp" line="+199"/>
        <source>%n Apps</source>
        <translation>
            <numerusform>%n App</numerusform>
            <numerusform>%n Apps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdateCenter</name>
    <message numerus="yes">
        <location filename="../../updates/center/Notifying.cpp" line="+72"/>
        <source>%n Updates verfügbar</source>
        <translation>
            <numerusform>%n Update verfügbar</numerusform>
            <numerusform>%n Updates verfügbar</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdatesTexts</name>
    <message numerus="yes">
        <location filename="../../screens/updates/UpdatesTexts.cpp" line="+71"/>
        <source>%n Apps nicht prüfbar</source>
        <translation>
            <numerusform>%n App nicht prüfbar</numerusform>
            <numerusform>%n Apps nicht prüfbar</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+90"/>
        <source>%1, %n Apps, %2</source>
        <translation>
            <numerusform>%1, %n App, %2</numerusform>
            <numerusform>%1, %n Apps, %2</numerusform>
        </translation>
    </message>
</context>
</TS>
