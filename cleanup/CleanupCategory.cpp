/*
 * Answers questions about a cleanup category from one constant table: its title, symbol, deletion
 * rule and explanation. A category's enum value is used directly as the row index, so the order of
 * the rows is part of the contract with the enum in the header. The table holds untranslated
 * German source strings, which are translated at the moment of each call. Conversion to and from
 * the stored text form goes through the Prefs helpers and doesn't touch the table. The one outside
 * setting that changes a result is the permanent-deletion preference, which affects the last
 * sentence of some explanations.
 */
#include "CleanupCategory.h"

#include "CleanupPrefs.h"
#include "Preferences.h"

#include <QCoreApplication>

#include <array>

namespace CleanupCategories {

namespace {

// One table row. Rows are filled by position, so the order of the fields matters: swapping title
// and symbol here would still compile and silently exchange the two texts in all rows.
struct Facts
{
    // German source text and also the lookup key for the translation. Changing the wording
    // detaches existing translations until they are updated, and the German text is then shown
    // instead.
    const char *title;
    // Not marked for translation, because it is a lookup name and not display text. It isn't
    // unique: "shippingbox" stands in both the installers and the aiModels row, so it can't serve
    // to identify a category.
    const char *symbol;
    // True means the permanent-deletion preference has no say for this category, so explanation()
    // adds no sentence about where the findings go. Where that needs saying, the row's own text
    // must say it, as the deviceFirmware row does.
    bool alwaysDeleted;
    // With alwaysDeleted false this is only the first part of what the user reads. It should
    // therefore end as a complete sentence and leave the destination of the deleted items to
    // explanation().
    const char *explanation;
};

// In declaration order of CleanupCategory.
const std::array<Facts, 18> kFacts = {{
    {QT_TRANSLATE_NOOP("CleanupCategory", "Caches"), "internaldrive", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Zwischenspeicher der Apps. Sie legen ihn bei Bedarf neu an – der erste Start danach kann "
                       "etwas länger dauern. Caches laufender oder gerade benutzter Apps und von macOS selbst "
                       "werden nie angefasst.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Temporäre Dateien"), "clock.arrow.circlepath", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Temporäre Dateien, die älter sind als eingestellt und von keinem Programm geöffnet sind.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Papierkorb"), "trash", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Papierkorb leeren – was darin liegt, wird endgültig gelöscht und lässt sich danach nicht "
                       "wiederherstellen. Nur was beim Suchen im Papierkorb lag; später Hineingelegtes bleibt. "
                       "Braucht Festplattenvollzugriff.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Protokolle"), "doc.text", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Protokolldateien und Absturzberichte, die älter sind als eingestellt. Die Protokolle von "
                       "Quorvel (für „Rückgängig machen“) bleiben.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Installationsdateien"), "shippingbox", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "DMG- und PKG-Installer im Download-Ordner. „Sicher“ nur, wenn die enthaltene App in "
                       "derselben oder einer neueren Version installiert ist.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "macOS-Installationsprogramme"), "square.and.arrow.down.on.square", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Programme wie „Install macOS Sequoia“ (oft 12–15 GB). „Sicher“, wenn sie nicht neuer sind "
                       "als das installierte macOS – macOS lädt sie jederzeit neu aus dem App Store. Neuere werden "
                       "nur angeboten.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Abgebrochene Downloads"), "arrow.down.circle", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Unvollständige Downloads (Safari, Chrome, Firefox …) im Download-Ordner, seit mindestens "
                       "7 Tagen unverändert und nicht geöffnet.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Mail-Anhänge (Kopien)"), "paperclip", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Kopien von Anhängen, die in Mail geöffnet wurden. Die Anhänge selbst bleiben in den "
                       "E-Mails. Mail muss geschlossen sein.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "iPhone/iPad-Software"), "iphone", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Software-Updates für iPhone, iPad und iPod – Dateien mit der Endung .ipsw, die der Finder "
                       "beim Aktualisieren oder Wiederherstellen geladen hat. Er lädt sie bei Bedarf neu. Werden "
                       "endgültig gelöscht.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Entwickler-Daten (Xcode)"), "hammer", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Build-Daten (DerivedData), Vorschauen, ältere Geräte-Unterstützung und nicht mehr nutzbare "
                       "Simulatoren. Xcode muss geschlossen sein. Archive, Geräteprotokolle und "
                       "Simulator-Laufzeiten ohne Simulator werden nur angeboten, nie vorausgewählt.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Paket-Caches (Entwickler)"), "cube.box", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Download-Zwischenspeicher von npm, Yarn, Gradle, Cargo, Bun, Maven und CocoaPods. Die "
                       "Werkzeuge laden Pakete bei Bedarf neu – der nächste Build dauert dann länger. Das Werkzeug "
                       "darf gerade nicht laufen. Werden endgültig gelöscht.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Browser-Caches (je Profil)"), "globe", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Zwischenspeicher der Browser, je Profil: Seiten, Bilder, Skripte und Service Worker. "
                       "Anmeldungen, Verlauf, Lesezeichen und Cookies bleiben. Der Browser muss geschlossen sein – "
                       "sonst legt er den Zwischenspeicher sofort wieder an. Werden endgültig gelöscht.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "KI-Werkzeuge (Zwischenspeicher)"), "brain", true,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Zwischenspeicher der KI-Werkzeuge: Claude Code, Claude, Cursor, Windsurf, Visual Studio Code "
                       "und Zed. Nur Zwischenspeicher – Einstellungen, Verläufe, Projekte und Anmeldungen bleiben. "
                       "Die Werkzeuge legen ihn beim nächsten Start neu an.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "KI-Modelle (lokal)"), "shippingbox", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Heruntergeladene Sprachmodelle von Ollama, LM Studio und Hugging Face. Sie sind oft viele "
                       "Gigabyte groß und lassen sich neu laden – aber das dauert. Nie vorausgewählt: Nur du weißt, "
                       "welches Modell du noch brauchst.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "iPhone/iPad-Backups"), "ipad.and.iphone", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Sicherungen von iPhone und iPad, die der Finder auf diesem Mac angelegt hat – mit Gerät und "
                       "Datum. Nie vorausgewählt: Eine gelöschte Sicherung lässt sich nicht mehr auf ein Gerät "
                       "zurückspielen. Braucht Festplattenvollzugriff.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Große & alte Dateien"), "archivebox", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Große Dateien in Downloads, Schreibtisch, Dokumente und Filme, die du lange nicht geöffnet "
                       "hast (Größe und Alter unter Einstellungen). Nur du weißt, ob du sie noch brauchst – nie "
                       "vorausgewählt.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Reste deinstallierter Apps"), "puzzlepiece.extension", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Einstellungen und Daten von Apps, die auf diesem Mac nicht mehr zu finden sind (auch nicht "
                       "auf anderen Laufwerken) und seit mindestens 30 Tagen unverändert. Nie vorausgewählt – bitte "
                       "prüfen.")},
    {QT_TRANSLATE_NOOP("CleanupCategory", "Privatsphäre"), "hand.raised", false,
     QT_TRANSLATE_NOOP("CleanupCategory",
                       "Verläufe, Cookies und „Zuletzt benutzt“-Listen. Löschen meldet dich bei Websites ab. Der "
                       "Browser muss geschlossen sein. Nie vorausgewählt.")},
}};

// Converts the enum value to a row index: caches is 0 and privacy is 17, the last valid row. A new
// category needs a row at the same position and a larger array size. With the enum extended but
// the size left at 18, the new last value gives index 18 and at() throws std::out_of_range instead
// of reading past the end. A row in the wrong place isn't detected. The returned reference stays
// valid because the table has static storage.
const Facts &facts(CleanupCategory c) { return kFacts.at(size_t(c)); }

} // namespace

QList<CleanupCategory> all() { return Prefs::allCases<CleanupCategory>(); }

// The text follows the name of the enum case, not its number or title. Reordering cases keeps
// stored values readable, while renaming one means that fromRawValue() no longer recognises values
// saved under the old name.
QString rawValue(CleanupCategory category) { return Prefs::rawValue(category); }

// Callers must handle the empty optional, for instance when a stored name belongs to a case that
// no longer exists.
std::optional<CleanupCategory> fromRawValue(const QString &raw) { return Prefs::fromRawValue<CleanupCategory>(raw); }

// The context string must match the one in the table's QT_TRANSLATE_NOOP marks exactly, or the
// lookup finds nothing and returns the German source. Translating on each call lets a newly
// installed translator take effect without rebuilding the table.
QString title(CleanupCategory category) { return QCoreApplication::translate("CleanupCategory", facts(category).title); }

// Latin-1 decoding is enough because the symbol names in the table are plain ASCII.
QString symbol(CleanupCategory category) { return QString::fromLatin1(facts(category).symbol); }

bool isAlwaysDeleted(CleanupCategory category) { return facts(category).alwaysDeleted; }

// Builds the text in up to two parts. For installers, with permanent deletion switched off, the
// result is the row's text, a space and "Kommen in den Papierkorb."; with it switched on, the
// closing sentence warns that the files can't be restored. For caches the row's text is returned
// alone under either setting.
QString explanation(CleanupCategory category)
{
    const QString text = QCoreApplication::translate("CleanupCategory", facts(category).explanation);
    // Leaves before the preference is read, so a category that is always deleted can never be
    // described as going to the Trash.
    if (isAlwaysDeleted(category))
        return text;
    // The space is added here so that neither translated part has to carry leading or trailing
    // blanks. The parentheses around the choice are needed because + binds more tightly than ?:,
    // which would otherwise take the joined string as its condition.
    return text + QLatin1Char(' ')
        + (CleanupPrefs::deletesPermanently() ? QCoreApplication::translate("CleanupCategory", "Werden endgültig gelöscht und lassen sich nicht wiederherstellen.")
                     : QCoreApplication::translate("CleanupCategory", "Kommen in den Papierkorb."));
}

} // namespace CleanupCategories

#include "moc_CleanupCategory.cpp"
