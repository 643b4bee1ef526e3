// The help: the topic table, what its sentences say against what the app
// does, the window (opened once by identity, from the menu, its handbook
// button), the handbook pages in the built bundle, and the window rendered
// in light and dark into render/help-<topic>-<appearance>.png.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/FocusWalk.h"
#include "app/LaptopScreen.h"
#include "AppInfo.h"
#include "AppShell.h"
#include "CleanupCategory.h"
#include "CleanupGuard.h"
#include "CleanupPrefs.h"
#include "CleanupRunner.h"
#include "DashboardModel.h"
#include "DevLog.h"
#include "DevPorts.h"
#include "DevProcesses.h"
#include "DevProfiles.h"
#include "DevTargets.h"
#include "DeveloperActions.h"
#include "FloatingNotice.h"
#include "HelpBook.h"
#include "HelpViewModel.h"
#include "DevProcess.h"
#include "DevProcessCardModel.h"
#include "DevProfilesSettings.h"
#include "SelfUpdaterEngine.h"
#include "UpdatesTexts.h"
#include "Clock.h"
#include "InAppUpdateTrigger.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "MaintenanceCenter.h"
#include "Paths.h"
#include "ProcessEnding.h"
#include "Sections.h"
#include "SelfUpdater.h"
#include "SettingsPageModel.h"
#include "SettingsTab.h"
#include "ShellActions.h"
#include "Theme.h"
#include "ToolTable.h"
#include "AppRecords.h"
#include "Defaults.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The returned reference points into the list that HelpBook::topics() yields, so it is good only
// as long as that list lives. Callers use the result without a check, because an unknown id never
// returns from here.
const HelpBook::Topic &topic(const QString &id)
{
    for (const HelpBook::Topic &t : HelpBook::topics())
        if (t.id == id)
            return t;
    // qFatal ends the whole test program and does not return, which is why no return value follows
    // it. A mistyped topic id therefore stops the run instead of failing a single row.
    qFatal("no topic %s", qPrintable(id));
}

// The paragraph of `topicId` whose section has `section` (empty: untitled)
// and that starts with `prefix`.
QString paragraph(const QString &topicId, const QString &section, const QString &prefix)
{
    // An untitled section has no title value and is compared as an empty string, so an empty
    // section argument finds it. The first paragraph with the prefix wins. No match gives an empty
    // string, which callers have to treat as a failure.
    for (const HelpBook::Section &s : topic(topicId).sections)
        if (s.title.value_or(QString()) == section)
            for (const QString &p : s.paragraphs)
                if (p.startsWith(prefix))
                    return p;
    return {};
}

// "~/Library/…" for a path in the test's home.
QString homeForm(const QString &path)
{
    // Works on text alone, the file need not exist. With a home of /t/home, the path
    // /t/home/Library/Logs/a.log becomes ~/Library/Logs/a.log. A path outside the home would come
    // out with ../ parts, so pass only paths below it.
    return QStringLiteral("~/") + QDir(Paths::home()).relativeFilePath(path);
}

// Every paragraph of the book, one text.
QString wholeBook()
{
    // Topic and section titles are left out, so checks on this text see only paragraphs, the
    // marker paragraphs included. The line break between paragraphs keeps a phrase from matching
    // across the end of one and the start of the next.
    QStringList all;
    for (const HelpBook::Topic &t : HelpBook::topics())
        for (const HelpBook::Section &s : t.sections)
            all << s.paragraphs;
    return all.join(QLatin1Char('\n'));
}

QString topicText(const QString &topicId)
{
    // The same text as wholeBook(), cut down to one topic, so that a phrase has to stand in the
    // topic that a test row names and not just somewhere in the book.
    QStringList all;
    for (const HelpBook::Section &s : topic(topicId).sections)
        all << s.paragraphs;
    return all.join(QLatin1Char('\n'));
}

// The rows of one settings page as the settings window builds them.
QList<QVariantMap> settingsRows(SettingsTab tab)
{
    // A new model is built on each call, so the rows reflect the state at the time of the call.
    // The maps are copied out, which lets them outlive the local model.
    SettingsPageModel model;
    model.setTabName(SettingsTabs::rawValue(tab));
    QList<QVariantMap> rows;
    for (const QVariant &section : model.sections())
        for (const QVariant &row : section.toMap()[QStringLiteral("rows")].toList())
            rows << row.toMap();
    return rows;
}

bool hasSettingsRow(SettingsTab tab, const std::function<bool(const QVariantMap &)> &fits)
{
    // The list is kept in a variable because begin() and end() must come from the same list; two
    // calls of settingsRows() would give iterators of two different ones. A page without rows
    // gives false.
    const QList<QVariantMap> rows = settingsRows(tab);
    return std::any_of(rows.begin(), rows.end(), fits);
}

bool hasSection(SettingsTab tab, const QString &header)
{
    // Compares the header in full, not a part of it. A section without a header reads as an empty
    // string, so it cannot match a real name.
    SettingsPageModel model;
    model.setTabName(SettingsTabs::rawValue(tab));
    for (const QVariant &section : model.sections())
        if (section.toMap()[QStringLiteral("header")].toString() == header)
            return true;
    return false;
}

bool hasRowKey(SettingsTab tab, const QString &key)
{
    // A row without a key reads as an empty string and so does not match any real key. The key
    // names the setting itself, which makes this check independent of how the row is worded.
    return hasSettingsRow(tab, [&key](const QVariantMap &r) { return r[QStringLiteral("key")].toString() == key; });
}

bool hasRowTitle(SettingsTab tab, const QString &title)
{
    // For rows that are recognised by their visible wording. The title has to be equal, so a
    // changed word in the settings window turns the fact false and the sentence in the help has to
    // follow.
    return hasSettingsRow(tab, [&title](const QVariantMap &r) { return r[QStringLiteral("title")].toString() == title; });
}

bool hasRowWith(SettingsTab tab, const QString &part)
{
    // Looks for a part of the text in both title and value, since a version or a button label may
    // stand in either. The part must not be empty: contains() is true for an empty string, so the
    // first row would match.
    return hasSettingsRow(tab, [&part](const QVariantMap &r) {
        return r[QStringLiteral("title")].toString().contains(part) || r[QStringLiteral("value")].toString().contains(part);
    });
}

// The source of one of the app's QML files, as the app carries it.
QString qmlSource(const QString &module, const QString &file)
{
    // A file that cannot be opened gives an empty string, and every contains() on it is then
    // false. Tests that draw a fact from the source should first check that it is not empty, or a
    // moved file looks like a missing feature.
    QFile f(QStringLiteral(":/qt-project.org/imports/Quorvel/%1/%2").arg(module, file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
QString shellQml(const QString &file) { return qmlSource(QStringLiteral("Shell"), file); }

// A section screen that lists something, not only its empty state.
bool screenLists(const QString &file)
{
    // CleanupView.qml is in the module Quorvel.Screens.Cleanup.
    const QString module = QStringLiteral("Screens/") + QString(file).remove(QStringLiteral("View.qml"));
    // The module is derived from the file name: MaintenanceView.qml loses its ending and becomes
    // Screens/Maintenance. The check is a plain text search for one of three list types, so a list
    // built by another type, or one moved to a file of its own, would not count.
    const QString source = qmlSource(module, file);
    return source.contains(QLatin1String("ListView")) || source.contains(QLatin1String("TableView"))
        || source.contains(QLatin1String("Repeater"));
}

// "A, B, C und D", as the book lists names.
QString listed(const QStringList &names)
{
    // Nothing or a single name needs no joining word, and last() below must not be called on an
    // empty list. Join gives an empty string for no names and the bare name for one.
    if (names.size() < 2)
        return names.join(QString());
    // All names but the last are joined by commas, then the last follows after the word for "and".
    // Two names give "A und B", three give "A, B und C", without a comma before the last.
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + names.last();
}

QString numberWord(qsizetype n)
{
    // The position in the list is the number, so "sechs" stands at index 6 and the order must not
    // change. Numbers above ten, and negative ones, come back as digits: 11 gives "11".
    static const QStringList words{"null", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn"};
    return n >= 0 && n < words.size() ? words[n] : QString::number(n);
}

QString bundleResources()
{
    // The build directory comes from the environment, so the tests read the bundle as it was built
    // and not the sources. Without the variable the path is relative to the current directory.
    return QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR")).filePath(QStringLiteral("Quorvel.app/Contents/Resources"));
}

QString readAll(const QString &path)
{
    // Missing and empty files both give an empty string. Tests that only search the text should
    // check for that first, so that the failure names the file and not a phrase.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The part of the page from <h2 id="id"> to the next heading of that level.
QString section(const QString &page, const QString &id)
{
    // The closing quote after the id is part of the search, so the id "mavrix" does not match a
    // heading whose id only begins that way. A missing heading gives an empty string.
    const qsizetype from = page.indexOf(QStringLiteral("<h2 id=\"%1\"").arg(id));
    if (from < 0)
        return {};
    // Starting four characters further on steps over this heading's own "<h2", which would
    // otherwise be found again and give an empty part.
    qsizetype to = page.indexOf(QStringLiteral("<h2"), from + 4);
    // A length of -1 takes everything to the end of the page, which is what the last chapter
    // needs. With this heading at 100 and the next at 250, the part is 150 characters long.
    return page.mid(from, to < 0 ? -1 : to - from);
}

QString areaRow(const QString &page, const QString &raw)
{
    // Cleanup areas are found by the raw value of their category in the row's id, which is the
    // same in each language of the page. The returned part ends before the closing tag, so a check
    // on one area cannot be met by text of the next.
    const qsizetype from = page.indexOf(QStringLiteral("<tr id=\"bereich-%1\">").arg(raw));
    if (from < 0)
        return {};
    return page.mid(from, page.indexOf(QStringLiteral("</tr>"), from) - from);
}

// Through the item tree: delegates of repeaters and loaders are not the
// QObject children of what shows them.
QQuickItem *byName(QQuickItem *item, const QString &name)
{
    // The item itself is checked first, then its children in depth, and the first hit in tree
    // order is returned. Nothing found gives a null pointer. Hidden items are found too, so
    // visibility needs its own check.
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = byName(child, name))
            return found;
    return nullptr;
}
QQuickItem *byName(QQuickWindow *window, const QString &name) { return byName(window->contentItem(), name); }

void click(QQuickWindow *window, QQuickItem *item)
{
    // The middle is computed in the item's own coordinates and then mapped to the scene, which is
    // what mouseClick expects for a window. The item must already have its size: at width and
    // height 0 the click would land on its upper left corner.
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

// Many slots change state shared by the whole process, such as the workspace, resource path,
// language, appearance and window opener. cleanup() puts these back after every slot and data row,
// so the order of the tests does not matter. A slot that changes anything else, such as the
// desktop root or the info dictionary, has to restore it itself.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first slot, and cleanup() does not undo it, so these
    // settings hold for the whole run. The tree is made active before the shared objects below are
    // touched.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
    }
    // QtTest calls this after each data row, also when a check has failed and left the slot early.
    // The workspace and the window opener may still refer to local objects of the slot that just
    // ended, so both must be cleared before the next one runs.
    void cleanup()
    {
        Workspace::setCurrent(nullptr);
        AppInfo::setResourcesPathForTesting(QString());
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        ShellActions::shared().openWindow = nullptr;
        Theme::shared().pinAppearance(std::nullopt);
    }

    // ---- the book ------------------------------------------------------------

    void topicTable_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        // Each section as "<title or ->:<paragraph count>".
        QTest::addColumn<QStringList>("sections");
        // The id doubles as the name of the row, so a failure names the topic. The title goes
        // through fromUtf8 because it holds characters outside ASCII.
        auto row = [](const char *id, const char *symbol, const char *title, QStringList sections) {
            QTest::newRow(id) << id << symbol << QString::fromUtf8(title) << sections;
        };
        // A section entry such as "-:2" is an untitled section with two paragraphs. Adding,
        // removing or splitting a paragraph in the book changes a count here, even when no wording
        // is tested.
        row("start", "sparkles", "Erste Schritte", {"-:2", "Der Grundsatz:2"});
        row("bereinigen", "wand.and.sparkles", "Bereinigen", {"-:1", "Die drei Status:3", "Papierkorb oder endgültig:3"});
        row("wartung", "wrench.and.screwdriver", "Wartung", {"-:4"});
        row("updates", "arrow.triangle.2.circlepath", "Updates", {"-:2", "Vor jeder Installation wird gesichert:3"});
        row("deinstallieren", "trash", "Deinstallieren", {"-:4"});
        // The longest topic: seven sections with 2, 4, 7, 3, 2, 3 and 3 paragraphs, 24 in all. The
        // section titles are used again as arguments to paragraph() in later tests, so renaming
        // one here means renaming it there.
        row("mavrix", "chevron.left.forwardslash.chevron.right", "Mavrix",
            {"-:2", "So läuft ein Werkzeug ab:4", "Die Werkzeuge:7", "Im Menüleistenfenster:3",
             "Bereiche beim Bereinigen:2", "Selbst bestimmen:3", "Was nie angefasst wird:3"});
        row("berechtigungen", "hand.raised", "Berechtigungen", {"Festplattenvollzugriff:1", "Hilfsdienst:2", "Bedienungshilfen:1"});
        row("quorvel-updates", "arrow.down.circle", "Quorvel aktuell halten", {"-:4"});
        row("daten", "shield", "Deine Daten", {"-:3"});
        row("handbuch", "book", "Prozess-Handbuch", {"-:4"});
        row("entfernen", "xmark.bin", "Quorvel entfernen", {"-:2"});
        row("hilfe", "envelope", "Noch Fragen?", {"-:3", "Marken:2"});
    }
    void topicTable()
    {
        QFETCH(QString, id);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QStringList, sections);
        const HelpBook::Topic &t = topic(id);
        QCOMPARE(t.symbol, symbol);
        QCOMPARE(t.title, title);
        // The book is brought into the same notation as the expected list, so a single comparison
        // covers the titles, their order and the number of paragraphs. A topic without a titled
        // section gives just "-:n".
        QStringList shape;
        for (const HelpBook::Section &s : t.sections) {
            shape << s.title.value_or(QStringLiteral("-")) + QLatin1Char(':') + QString::number(s.paragraphs.size());
            for (const QString &p : s.paragraphs)
                QVERIFY2(!p.trimmed().isEmpty(), qPrintable(id));
        }
        QCOMPARE(shape, sections);
    }

    void topicOrder()
    {
        // The table above looks up each topic by id and would notice neither a changed order nor
        // an extra topic. Comparing the whole list of ids catches both.
        QStringList ids;
        for (const HelpBook::Topic &t : HelpBook::topics())
            ids << t.id;
        QCOMPARE(ids, (QStringList{"start", "bereinigen", "wartung", "updates", "deinstallieren", "mavrix",
                                   "berechtigungen", "quorvel-updates", "daten", "handbuch", "entfernen", "hilfe"}));
    }

    void markersAndSections()
    {
        // Collects the place of each paragraph that is not plain text as topic/section/position,
        // counted from zero. "handbuch/0/3" is thus the fourth paragraph of the first section of
        // that topic.
        QStringList markers;
        QSet<QUuid> ids;
        for (const HelpBook::Topic &t : HelpBook::topics())
            for (qsizetype s = 0; s < t.sections.size(); ++s) {
                // A set drops duplicates, so two sections sharing an id leave it smaller than the
                // number of sections counted below.
                ids.insert(t.sections[s].id);
                for (qsizetype p = 0; p < t.sections[s].paragraphs.size(); ++p)
                    if (HelpBook::kindOf(t.sections[s].paragraphs[p]) != HelpBook::Kind::text)
                        markers << QStringLiteral("%1/%2/%3").arg(t.id).arg(s).arg(p);
            }
        QCOMPARE(markers, (QStringList{"handbuch/0/3", "hilfe/0/1"}));
        // The list above only says that a special paragraph stands at this place, not of which
        // kind it is. This pins it to the mail marker.
        QCOMPARE(topic("hilfe").sections[0].paragraphs[1], HelpBook::mailMarker);
        // Every section can be told apart.
        qsizetype sectionCount = 0;
        for (const HelpBook::Topic &t : HelpBook::topics())
            sectionCount += t.sections.size();
        QCOMPARE(ids.size(), sectionCount);
        // A single section with a null id would still count as different from the others and pass
        // the size check, so it is ruled out here.
        QVERIFY(!ids.contains(QUuid()));
    }

    void markerIsOnlyAnExactMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<HelpBook::Kind>("kind");
        // The first two rows are the exact markers. The others show what must remain plain text: a
        // marker inside a sentence, one with a trailing space, one in lower case, and no text at
        // all.
        QTest::newRow("mail") << "§MAIL§" << HelpBook::Kind::mail;
        QTest::newRow("handbook") << "§HANDBUCH§" << HelpBook::Kind::handbook;
        QTest::newRow("mail among words") << "Schreib an §MAIL§ bitte" << HelpBook::Kind::text;
        QTest::newRow("trailing space") << "§HANDBUCH§ " << HelpBook::Kind::text;
        QTest::newRow("other case") << "§mail§" << HelpBook::Kind::text;
        QTest::newRow("empty") << "" << HelpBook::Kind::text;
    }
    void markerIsOnlyAnExactMatch()
    {
        QFETCH(QString, text);
        QFETCH(HelpBook::Kind, kind);
        QCOMPARE(HelpBook::kindOf(text), kind);
    }

    // The paragraphs whose words are given stand as they are given, in
    // their place: topic, section (empty: untitled), position.
    void givenParagraphsStandAsWritten_data()
    {
        QTest::addColumn<QString>("topicId");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // The index counts paragraphs within the named section, starting at zero. An empty section
        // means the untitled one, as in paragraph(). The name describes the sentence, since one
        // topic has several rows.
        auto row = [](const char *name, const char *topicId, const char *section, int index, const char *text) {
            QTest::newRow(name) << topicId << QString::fromUtf8(section) << index << QString::fromUtf8(text);
        };
        row("scan", "bereinigen", "", 0,
            "„Jetzt prüfen“ durchsucht die eingeschalteten Bereiche. Jeder Eintrag zeigt Ort, Größe und einen Status.");
        row("safe", "bereinigen", "Die drei Status", 0,
            "sicher – kann weg, wird von der App bei Bedarf neu angelegt. Diese Einträge sind vorausgewählt.");
        row("check", "bereinigen", "Die drei Status", 1,
            "prüfen – kann weg, muss aber nicht. Quorvel wählt hier nichts vor; sieh dir den Eintrag an.");
        row("blocked", "bereinigen", "Die drei Status", 2,
            "gesperrt – wird gerade benutzt oder gehört zu einem laufenden Programm. Quorvel fasst es nicht an.");
        row("deleted", "bereinigen", "Papierkorb oder endgültig", 0,
            "Zwischenspeicher, temporäre Dateien und Protokolle werden endgültig gelöscht – im Papierkorb würden sie "
            "weiter Platz belegen.");
        row("areas and age", "bereinigen", "Papierkorb oder endgültig", 2,
            "Welche Bereiche geprüft werden und ab welchem Alter, stellst du unter Einstellungen › Bereinigen ein.");
        row("one by one", "wartung", "", 1,
            "Jede Aufgabe lässt sich einzeln starten, oder alle nacheinander mit einem Klick.");
        row("disk check", "wartung", "", 2, "Die Prüfung des Startlaufwerks liest nur – sie verändert nichts.");
        row("same places", "updates", "", 1,
            "Gefragt werden dieselben Stellen, die die Programme auch selbst fragen. Beta- und Testversionen werden "
            "nie angeboten.");
        row("back by hand", "updates", "Vor jeder Installation wird gesichert", 1,
            "Unter „Gerade aktualisiert“ kannst du 24 Stunden lang von Hand zur vorherigen Version zurückkehren.");
        row("likely", "deinstallieren", "", 1,
            "Einträge, bei denen die Zuordnung nicht eindeutig ist, sind als „vermutlich“ gekennzeichnet und nie "
            "vorausgewählt.");
        row("quit first", "deinstallieren", "", 2, "Entfernt wird erst, wenn das Programm wirklich beendet ist.");
        row("consent", "mavrix", "", 1,
            "Jeder Durchgang spart Zeit, und du siehst vorher, was passieren würde. Nichts davon startet ohne deine "
            "Zustimmung.");
        row("done", "mavrix", "So läuft ein Werkzeug ab", 1,
            "Erst nach deinem Ja wird gearbeitet. Die Karte bleibt stehen, bis du „Fertig“ drückst – du siehst das "
            "Ergebnis in Ruhe.");
        row("switched like others", "mavrix", "Bereiche beim Bereinigen", 1,
            "Diese Bereiche lassen sich wie alle anderen ein- und ausschalten; vorausgewählt wird nur, was sich "
            "gefahrlos neu anlegen lässt.");
        row("every target", "mavrix", "Selbst bestimmen", 0,
            "Unter Einstellungen › Mavrix steht für jedes Ziel, an welchen Orten Quorvel nachsieht – und jedes lässt "
            "sich einzeln abschalten.");
        row("browser data", "mavrix", "Was nie angefasst wird", 0,
            "Anmeldungen, Passwörter, Cookies, Verläufe und Lesezeichen der Browser bleiben unberührt – geleert werden "
            "nur Zwischenspeicher.");
        row("credentials", "mavrix", "Was nie angefasst wird", 1,
            "Zugangsdaten von Entwicklerwerkzeugen, der Schlüsselbund und dein Quelltext werden nicht angefasst.");
        row("helper once", "berechtigungen", "Hilfsdienst", 0,
            "Einmalig freigegeben, erledigt er die Schritte, die Administratorrechte brauchen – ohne dass du jedes "
            "Mal dein Passwort eingibst.");
        row("accessibility", "berechtigungen", "Bedienungshilfen", 0,
            "Nur nötig, damit „In der App aktualisieren“ den Menüpunkt „Nach Updates suchen“ im anderen Programm "
            "direkt öffnen kann.");
        row("signed", "quorvel-updates", "", 1,
            "Jede Version ist von PELKAM signiert. Quorvel installiert nur, was diese Prüfung besteht.");
        row("beta", "quorvel-updates", "", 2,
            "Mit „Beta-Versionen erhalten“ bekommst du neue Fassungen früher. Sie können mehr Fehler enthalten – dafür "
            "ist die Beta da.");
        row("your version", "quorvel-updates", "", 3,
            "Deine Version steht unten links im Fenster und unter Einstellungen › Über. Nenne sie bitte, wenn du uns "
            "schreibst.");
        row("stays here", "daten", "", 0,
            "Deine Dateien, Dateinamen und deine Nutzung verlassen diesen Mac nicht. Es gibt kein Tracking und keine "
            "Werbung.");
        row("privacy", "daten", "", 2,
            "Einzelheiten stehen in der Datenschutzerklärung, die du unter Einstellungen › Über erreichst.");
        row("write us", "hilfe", "", 0,
            "Schreib uns: Dorthin gehen alle Fragen, Fehlerberichte und Rückmeldungen zu Quorvel.");
        row("helpful", "hilfe", "", 2,
            "Hilfreich sind: dein Mac-Modell, die macOS-Version, die Version von Quorvel und was du gerade gemacht "
            "hast, als es hakte.");
    }
    void givenParagraphsStandAsWritten()
    {
        QFETCH(QString, topicId);
        QFETCH(QString, section);
        QFETCH(int, index);
        QFETCH(QString, text);
        // The first section with the title decides and the slot then returns. Reaching the end of
        // the loop means the title is gone from the topic, which would otherwise pass without
        // having compared anything.
        for (const HelpBook::Section &s : topic(topicId).sections)
            if (s.title.value_or(QString()) == section) {
                // Has to come before at(), which must not be called with an index past the end. A
                // shortened section then fails as a normal check and does not stop the program.
                QVERIFY(index < s.paragraphs.size());
                QCOMPARE(s.paragraphs.at(index), text);
                return;
            }
        QFAIL("no such section");
    }

    // Sentences of the book that name what this build has not: the disk
    // image and its removal command, a daily look for a version of Quorvel
    // without an update address.
    void nothingThisBuildLacks()
    {
        // The whole book is searched, not just the topic on removal, since any topic could mention
        // these things.
        const QString book = wholeBook();
        for (const char *missing : {"DMG", "Quorvel entfernen.command"})
            QVERIFY2(!book.contains(QString::fromUtf8(missing)), missing);
        // If no paragraph begins with this prefix, paragraph() returns an empty string and the
        // check fails too. The message prints the whole topic, so a reworded beginning can be seen
        // at once.
        QVERIFY2(paragraph("entfernen", QString(), QStringLiteral("Startet Quorvel nicht mehr"))
                     .contains(QStringLiteral("„uninstall_quorvel.sh“")),
                 qPrintable(topicText(QStringLiteral("entfernen"))));
        // This build has no update address: the book says so.
        QCOMPARE(topic(QStringLiteral("quorvel-updates")).sections.at(0).paragraphs.at(0), HelpBook::ownUpdatesParagraph());
        // The comparison above only shows that the book uses the generated paragraph, and it would
        // hold for either wording. This check settles which wording the build gives.
        QVERIFY2(HelpBook::ownUpdatesParagraph().contains(QStringLiteral("keine Update-Adresse")),
                 qPrintable(HelpBook::ownUpdatesParagraph()));
    }

    // With a usable update address, the paragraph tells of the daily look
    // at that address.
    void ownUpdatesWithAnAddress()
    {
        // Sets up the entries an app with its own updates carries: a version, a feed address and a
        // public key. In the expected sentence only the host of the feed address appears, without
        // scheme and file name.
        const QVariantMap info{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                               {QStringLiteral("SUFeedURL"), QStringLiteral("https://updates.pelkam.example/quorvel.xml")},
                               {QStringLiteral("SUPublicEDKey"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")}};
        AppInfo::setInfoDictionaryForTesting(info);
        // cleanup() does not reset the info dictionary, and QCOMPARE leaves the slot on a failure.
        // The guard removes the override on each way out.
        auto restore = qScopeGuard([] { AppInfo::setInfoDictionaryForTesting(std::nullopt); });
        QCOMPARE(HelpBook::ownUpdatesParagraph(),
                 QStringLiteral("Einmal am Tag sieht Quorvel auf updates.pelkam.example nach einer neuen Version und "
                                "zeigt dir, was sich geändert hat. Alles dazu findest du unter Einstellungen › Über."));
        // An empty dictionary is still an override: it describes an app without any update
        // entries. Passing nullopt, as the guard does, takes the override away instead.
        AppInfo::setInfoDictionaryForTesting(QVariantMap{});
        QVERIFY(HelpBook::ownUpdatesParagraph().startsWith(QStringLiteral("In diesem Build ist keine Update-Adresse")));
    }

    // What the help tells about ending programs and the log is what the
    // developer tools do.
    void sentencesMatchTheTools_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fragments");
        // The port list is built from the app's default ports, so the help must name the same
        // numbers in the same order. A port added in the code makes the row fail until the
        // sentence is changed.
        QStringList ports;
        for (int p : DevPorts::defaultPorts)
            ports << QString::number(p);
        // Takes the form "a, b und c". It relies on there being at least one default port, as
        // last() needs an entry.
        const QString portList = ports.mid(0, ports.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + ports.last();
        // These two checks tie the words of the help to numbers in the code: checks times interval
        // must give 3000 ms for "drei Sekunden", and the helper age must be 10 for "zehn Minuten".
        // Whoever changes either value has to change the sentence and the fragment below with it.
        QCOMPARE(ProcessEnding::checks * ProcessEnding::checkMs, qint64(3000));
        QCOMPARE(DevProcesses::minutes(), 10);

        QTest::newRow("ports") << paragraph("mavrix", "Die Werkzeuge", "Ports:") << QStringList{portList, "dir gehört"};
        QTest::newRow("helpers") << paragraph("mavrix", "Die Werkzeuge", "Helfer:") << QStringList{"zehn Minuten"};
        QTest::newRow("ending") << paragraph("mavrix", "Was nie angefasst wird", "Browser")
                                << QStringList{"höflich", "drei Sekunden", "hart beendet", "dir gehören",
                                               "dasselbe Programm"};
        // The path is taken from the log itself and turned into the ~ form that the book uses, so
        // moving the log file makes this row fail.
        QTest::newRow("log") << paragraph("mavrix", "Selbst bestimmen", "Einstellen lassen sich")
                             << QStringList{homeForm(DevLog::file()), "Pfaden der Ordner", "Namen der Programme"};
    }
    void sentencesMatchTheTools()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fragments);
        // An empty text means that paragraph() found no paragraph with the prefix. Checking it
        // first makes the failure say so, and not report a missing fragment.
        QVERIFY(!text.isEmpty());
        for (const QString &f : fragments)
            QVERIFY2(text.contains(f), qPrintable(f + QStringLiteral(" ∉ ") + text));
        // Phrases that would contradict the tools. Programs are in the end stopped by force, as
        // the fragment "hart beendet" of the ending row says, so a promise never to do so must not
        // appear. The list is applied to each row.
        for (const char *untrue : {"nie gewaltsam", "nie erzwungen beendet", "keine Dateinamen"})
            QVERIFY2(!text.contains(QLatin1String(untrue)), untrue);
    }


    // A sentence that names a part of the app (a settings page or row, a
    // button, a menu command, a file, a way to change something) stands in
    // the book only while the app has that part. Rows: the topic, a phrase
    // and the fact; with `required` the phrase must be there.
    void sentencesMatchTheApp_data()
    {
        QTest::addColumn<QString>("topicId");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("holds");
        QTest::addColumn<bool>("required");
        auto row = [](const char *name, const char *topicId, const QString &phrase, bool holds, bool required) {
            QTest::newRow(name) << topicId << phrase << holds << required;
        };
        using T = SettingsTab;
        // Removes a stored choice for beta versions before the rows are built, because the row
        // "beta offered" asks for the current choice further down.
        Defaults::shared().remove(QStringLiteral("updateKanalBeta"));
        AppShell shell({}); // the shell hands the tools what it has
        // Read after the shell has been made, since the shell is what provides the chooser. The
        // value serves as both fact and requirement in two rows: with a chooser the sentences must
        // be in the book, without one they must not.
        const bool hasChooser = DeveloperActions::shared().chooser() != nullptr;
        const QString mainWindow = shellQml(QStringLiteral("MainWindow.qml"));
        const QString panel = qmlSource(QStringLiteral("Screens/MenuBar"), QStringLiteral("MenuBarPanel.qml"));
        // Several facts below are text searches in these two sources. An unreadable file would
        // make them all false and blame the sentences of the help, so it is caught here.
        QVERIFY(!mainWindow.isEmpty() && !panel.isEmpty());
        const QVariantList tiles = DashboardModel::shared().tiles();

        // The phrase itself is computed from the number of sections, so six sections would ask for
        // "sechs Bereiche". The fact is always true and the phrase required, which forces the
        // number in the book to follow the code.
        row("sections", "start", numberWord(Sections::all().size()) + QStringLiteral(" Bereiche"), true, true);
        row("sidebar", "start", "links",
            shellQml(QStringLiteral("SectionSplit.qml")).contains(QLatin1String("objectName: \"sidebar\"")), false);
        row("savings below the tiles", "start", "bisher freigegeben",
            qmlSource(QStringLiteral("Screens/Dashboard"), QStringLiteral("Dashboard.qml")).contains(QLatin1String("SavingsPanel")), false);
        // screenLists() gives false for an unreadable file as well as for a screen without a list.
        // This check keeps the two apart for the rows that follow.
        QVERIFY(!qmlSource(QStringLiteral("Screens/Cleanup"), QStringLiteral("CleanupView.qml")).isEmpty());
        row("findings shown", "start", "wird angezeigt", screenLists(QStringLiteral("CleanupView.qml")), false);
        row("finding rows", "bereinigen", "Jeder Eintrag zeigt", screenLists(QStringLiteral("CleanupView.qml")), false);
        // The label is searched together with its qsTr call, so a mention in a comment of the QML
        // file does not count. The phrase is required: renaming the button means changing both the
        // help and this row.
        row("scan button", "bereinigen", "„Jetzt prüfen“",
            qmlSource(QStringLiteral("Screens/Cleanup"), QStringLiteral("CleanupSummary.qml"))
                .contains(QStringLiteral("qsTr(\"Jetzt prüfen\")")),
            true);
        row("cleanup areas", "bereinigen", "Welche Bereiche",
            hasSettingsRow(T::cleanup, [](const QVariantMap &r) {
                // The prefix "category:" has nine characters, so mid(9) leaves the raw value. It
                // must name a category the code knows, so a leftover row with an unknown value
                // does not prove that areas can be chosen.
                const QString key = r[QStringLiteral("key")].toString();
                return key.startsWith(QLatin1String("category:"))
                    && CleanupCategories::fromRawValue(key.mid(9)).has_value();
            }),
            false);
        row("cleanup age", "bereinigen", "ab welchem Alter", hasSection(T::cleanup, QStringLiteral("Alter und Größe")),
            false);
        row("cleanup target", "bereinigen", "endgültig gelöscht wird",
            hasRowKey(T::cleanup, QString(CleanupPrefs::deletesPermanentlyKey)), false);
        row("cleanup asks", "bereinigen", "vorher nachfragt", hasRowKey(T::cleanup, QString(PrefKey::asksBeforeCleanup)),
            false);
        row("dashboard memory", "wartung", "Arbeitsspeicher gerade frei",
            std::any_of(tiles.begin(), tiles.end(), [](const QVariant &t) {
                // Section and caption have to belong to the same tile. The right caption on a tile
                // of another section would not support what the maintenance topic says.
                return t.toMap()[QStringLiteral("section")] == QLatin1String("maintenance")
                    && t.toMap()[QStringLiteral("caption")] == QLatin1String("Arbeitsspeicher frei");
            }),
            false);
        row("maintenance buttons", "wartung", "mit einem Klick", screenLists(QStringLiteral("MaintenanceView.qml")), false);
        row("recently updated list", "updates", "„Gerade aktualisiert“",
            UpdatesTexts::recentTitle(1).startsWith(QStringLiteral("Gerade aktualisiert")), false);
        // Builds an update whose program is looked after by a separate manager and asks which
        // control the list would show for it. The lambda is called on the spot, so the row
        // receives the result.
        row("manager opened", "updates", "öffnet ihren Manager", [] {
                UpdateInfo managed;
                managed.mechanism.kind = UpdateMechanism::Kind::managed;
                managed.mechanism.name = QStringLiteral("Setapp");
                return UpdatesTexts::managedTrailing(managed).kind == UpdatesTexts::Trailing::Kind::openManager;
            }(), false);
        row("uninstall list", "deinstallieren", "Wähle links", screenLists(QStringLiteral("UninstallView.qml")), false);
        row("uninstall target", "deinstallieren", "Einstellungen › Deinstallieren",
            hasRowKey(T::uninstall, QString(PrefKey::removalMode)), false);
        row("likely label", "deinstallieren", "„vermutlich“",
            Leftover::label(Leftover::Confidence::likely) == QStringLiteral("vermutlich"), false);
        row("project tool", "mavrix", "Projekt aufräumen:", hasChooser, hasChooser);
        row("project folders", "mavrix", "Ordner in Projekten", hasChooser, hasChooser);
        // The card's marks: a filled tick for done, an open one for nothing
        // to do, a dash for not run; "Fertig" closes a finished card.
        {
            // The three steps get one state each, and the card is then asked for their signs. The
            // rows store only true or false, so process and card may go at the end of this block.
            DevProcess process(Clock::system());
            process.begin(DevProcess::Kind::ports, QStringLiteral("network"), QStringLiteral("Ports"),
                          {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            process.mark(0, DevProcess::StepState::done);
            process.mark(1, DevProcess::StepState::nothing);
            process.mark(2, DevProcess::StepState::skipped);
            DevProcessCardModel card(process);
            QStringList signs;
            for (const QVariant &step : card.steps())
                signs << step.toMap().value(QStringLiteral("sign")).toString();
            row("card button", "mavrix", "„Fertig“", card.doneTitle() == QLatin1String("Fertig"), true);
            // The order follows the marks set above: done gives the filled tick, nothing to do the
            // open one, skipped the dash. All three are compared together, so two swapped signs
            // fail as well.
            row("ticks", "mavrix", "offener Haken",
                signs == QStringList{"checkmark.circle.fill", "checkmark.circle", "minus.circle"}, true);
            process.finish(DevProcess::Outcome::ok, QString());
            process.close();
        }
        row("dry run", "mavrix", "Trockenlauf (Einstellungen › Mavrix)", hasRowKey(T::developer, QStringLiteral("devDryRun")),
            false);
        row("log switch", "mavrix", "„Mitschreiben, was Mavrix tut“", hasRowKey(T::developer, QStringLiteral("devLogging")),
            false);
        // With a fact fixed to false and no requirement, the row is a ban: the word must not
        // appear in this topic. The disk image and removal command rows below work the same way.
        row("log viewer", "mavrix", "ansehen", false, false);
        // The Mavrix page's own section edits profiles, tiles and hot keys.
        const QMetaObject &devPage = DevProfilesSettings::staticMetaObject;
        // indexOfMethod gives -1 when the signature is not known to the meta object. The text must
        // be in normalized form, as in "moveTile(int,int)" without spaces, and a changed parameter
        // list makes the fact false even if the name remains.
        row("profiles", "mavrix", "Profile anlegen", devPage.indexOfMethod("addProfile()") >= 0, false);
        row("tile order", "mavrix", "Reihenfolge", devPage.indexOfMethod("moveTile(int,int)") >= 0, false);
        row("hot keys", "mavrix", "Tastenkürzel", devPage.indexOfMethod("startRecording(QString)") >= 0, false);
        row("helper minutes", "mavrix", "Minuten sind eine Einstellung",
            hasRowKey(T::developer, QStringLiteral("devHelperMinutes")), false);
        // One row whose key begins with "target:" is enough for the fact. That every target has
        // such a row is not checked here.
        row("per-target places", "mavrix", "für jedes Ziel", hasSettingsRow(T::developer, [](const QVariantMap &r) {
                return r[QStringLiteral("key")].toString().startsWith(QLatin1String("target:"));
            }), false);
        row("own folders", "mavrix", "Eigene Ordner", hasRowKey(T::developer, QStringLiteral("devExtraFolders")), false);
        row("panel gear", "mavrix", "Zahnrad", panel.contains(QLatin1String("GearButton")), false);
        row("panel sections", "mavrix", "Darüber stehen die Bereiche",
            panel.contains(QLatin1String("DashboardModel.tiles")) && panel.contains(QLatin1String("showSection")), false);
        row("fresh start", "mavrix", "DNS-Cache", DevProfiles::standard().actions.contains(DevAction::dns), false);
        row("in-app update section", "berechtigungen", "„In der App aktualisieren“", [] {
                SettingsPageModel updates;
                updates.setTabName(QStringLiteral("updates"));
                for (const QVariant &section : updates.sections())
                    if (section.toMap().value(QStringLiteral("header")).toString() == QLatin1String("In der App aktualisieren"))
                        return true;
                return false;
            }(), true);
        // The patterns are held in lower case, so the lookup uses the lower case form of the
        // phrase that the book quotes.
        row("other app's menu item", "berechtigungen", "„Nach Updates suchen“",
            InAppUpdateTrigger::patterns().contains(QStringLiteral("nach updates suchen")), false);
        // Two conditions must hold: the interval is 24 × 3600 × 1000 = 86,400,000 ms, and the
        // update settings report no problem. Without a usable address there is no daily look, so
        // the book must then not promise one.
        row("daily check", "quorvel-updates", "Einmal am Tag",
            SelfUpdater::checkIntervalMs == 24LL * 3600 * 1000 && !SelfUpdate::settingsProblem(SelfUpdate::settings()),
            false);
        row("menu command", "quorvel-updates", "„Nach Updates suchen …“ im Menü „Quorvel“",
            mainWindow.contains(QLatin1String("title: qsTr(\"Quorvel\")"))
                && mainWindow.contains(QStringLiteral("qsTr(\"Nach Updates suchen …\")")),
            false);
        row("beta offered", "quorvel-updates", "auch Beta-Versionen", SelfUpdater::betaWanted(), false);
        row("beta switch", "quorvel-updates", "„Beta-Versionen erhalten“",
            hasRowTitle(T::about, QStringLiteral("Beta-Versionen erhalten")), false);
        row("version in about", "quorvel-updates", "unter Einstellungen › Über",
            hasRowWith(T::about, AppInfo::fullVersion()), false);
        row("version bottom left", "quorvel-updates", "unten links im Fenster",
            mainWindow.contains(QLatin1String("versionLine: model.versionLine")), false);
        row("privacy page", "daten", "Datenschutzerklärung", hasRowWith(T::about, QStringLiteral("Datenschutz")), false);
        // Read from the built bundle, so the fact is that the page the user gets has the chapter
        // on the network, not just that the sources have it.
        row("handbook network", "daten", "Prozess-Handbuch",
            readAll(QDir(bundleResources()).filePath(QStringLiteral("Prozess-Handbuch-de.html")))
                .contains(QLatin1String("<h2 id=\"netzwerk\"")),
            false);
        row("disk image", "handbuch", "DMG", false, false);
        // The heading may be drawn by the view or by its row type, so either of the two files
        // supports the sentence.
        row("cleanup block", "mavrix", "eigener Block unter den anderen",
            qmlSource(QStringLiteral("Screens/Cleanup"), QStringLiteral("CleanupView.qml")).contains(QLatin1String("devHeading"))
                || qmlSource(QStringLiteral("Screens/Cleanup"), QStringLiteral("CleanupListRow.qml")).contains(QLatin1String("devHeading")),
            false);
        row("models under cleanup", "mavrix", "unter „Bereinigen“",
            CleanupCategories::all().contains(CleanupCategory::aiModels), false);
        row("removal row", "entfernen", "„Quorvel entfernen“", hasRowTitle(T::about, QStringLiteral("Quorvel entfernen")),
            false);
        // Title and value are both searched, since the button's label need not be the title of its
        // row. The whole phrase, with page and label, is required in the topic.
        row("removal button", "entfernen", "unter Einstellungen › Über mit „Entfernen …“",
            hasRowWith(T::about, QStringLiteral("Entfernen …")), true);
        row("removal command", "entfernen", "„Quorvel entfernen.command“", false, false);
        // isFile() is false for a missing path and also for a folder of that name, so only a real
        // script in the bundle counts.
        row("removal script", "entfernen", "„uninstall_quorvel.sh“",
            QFileInfo(QDir(bundleResources()).filePath(QStringLiteral("uninstall_quorvel.sh"))).isFile(), false);
    }
    void sentencesMatchTheApp()
    {
        QFETCH(QString, topicId);
        QFETCH(QString, phrase);
        QFETCH(bool, holds);
        QFETCH(bool, required);
        // A phrase in the book needs a true fact, and a required phrase must be there. A true fact
        // whose phrase is absent passes when it is not required: the help may leave a feature out,
        // but must not invent one.
        const QString text = topicText(topicId);
        if (text.contains(phrase))
            QVERIFY2(holds, qPrintable(QStringLiteral("„%1“ says what the app does not have").arg(phrase)));
        if (required)
            QVERIFY2(text.contains(phrase), qPrintable(phrase + QStringLiteral(" ∉ ") + topicId));
    }

    // Every "Einstellungen › Seite" names a page of the settings window, and
    // every quoted name in the book is one the table above vouches for.
    void namedPartsExist()
    {
        // The allowed names come from the settings window's own page titles, so renaming a page
        // makes every old reference in the book fail.
        QSet<QString> pages;
        for (SettingsTab tab : SettingsTabs::all())
            pages << SettingsTabs::title(tab);
        const QString book = wholeBook();
        // The name ends at the first space or punctuation mark, so "Einstellungen › Über." gives
        // "Über". A page title of several words would be captured only up to its first space and
        // could not match.
        static const QRegularExpression path(QStringLiteral("Einstellungen › ([^\\s.,;:)]+)"));
        int paths = 0;
        for (const auto &m : path.globalMatch(book)) {
            ++paths;
            QVERIFY2(pages.contains(m.captured(1)), qPrintable(m.captured(0)));
        }
        // If the arrow or the wording in the book changed, the pattern would find nothing and the
        // loop would pass without checking anything. The counter prevents that.
        QVERIFY(paths > 0);

        // Quoted names with their fact: a label of the app, a step, a file,
        // or a name of macOS or another program.
        const QSet<QString> vouched{
            QStringLiteral("Schließen"), QStringLiteral("Mitschreiben, was Mavrix tut"), QStringLiteral("vermutlich"),
            QStringLiteral("Nach Updates suchen"), QStringLiteral("Nach Updates suchen …"), QStringLiteral("Quorvel"),
            QStringLiteral("uninstall_quorvel.sh"), QStringLiteral("Entfernen …"),
            QStringLiteral("Scannen"),    // the first step of every tool
            QStringLiteral("Öffnen mit"), // the Finder's menu
            QStringLiteral("Jetzt prüfen"), QStringLiteral("Gerade aktualisiert"), QStringLiteral("Fertig"),
            QStringLiteral("In der App aktualisieren"), QStringLiteral("Beta-Versionen erhalten"),
            QStringLiteral("Bereinigen"), QStringLiteral("Mavrix"), QStringLiteral("KI-Werkzeuge"),
        };
        // Takes the text between the German opening and closing quotes, for example Fertig from
        // „Fertig“. A newly quoted name fails until it is added above, which is the moment to make
        // sure the app really has it.
        static const QRegularExpression quoted(QStringLiteral("„([^“]+)“"));
        for (const auto &m : quoted.globalMatch(book))
            QVERIFY2(vouched.contains(m.captured(1)), qPrintable(m.captured(0) + QStringLiteral(" has no fact")));
    }

    // The lists of names are the app's own.
    void listsMatchTheApp()
    {
        QStringList aiTools;
        for (const DevTargets::Target &t : DevTargets::targets(DevTargets::Group::aiTools))
            aiTools << t.name;
        // The expected text includes the words before the list and the full stop after it. A
        // missing, added or reordered tool in the book therefore fails, not only a misspelled one.
        const QString ai = paragraph("mavrix", "Die Werkzeuge", "KI-Werkzeuge:");
        QVERIFY2(ai.contains(QStringLiteral("Caches von ") + listed(aiTools) + QLatin1Char('.')), qPrintable(ai));

        // Each section of the window has its topic, under the section's name.
        QStringList titles;
        // The check runs from sections to topics only. Topics without a section of their own, such
        // as the one on permissions, are allowed.
        for (const HelpBook::Topic &t : HelpBook::topics())
            titles << t.title;
        for (SidebarItem item : Sections::all())
            QVERIFY2(titles.contains(Sections::title(item)), qPrintable(Sections::title(item)));
    }

    // ---- the view model ------------------------------------------------------

    void viewModelFollowsTheSelection()
    {
        // A new model needs no call to select(): it starts on the first topic. The reopened window
        // in windowOpensOnceByIdentity() relies on the same.
        HelpViewModel model;
        QCOMPARE(model.selection(), QStringLiteral("start"));
        QCOMPARE(model.topics().size(), 12);
        QCOMPARE(model.title(), QStringLiteral("Erste Schritte"));

        model.select(QStringLiteral("hilfe"));
        const QVariantList sections = model.sections();
        QCOMPARE(sections.size(), 2);
        // The first section of this topic holds the mail marker as its second paragraph. The model
        // passes it on as a kind with an empty text, so the marker itself does not reach the page.
        const QVariantList first = sections[0].toMap()[QStringLiteral("paragraphs")].toList();
        QCOMPARE(first[1].toMap()[QStringLiteral("kind")].toString(), QStringLiteral("mail"));
        QVERIFY(first[1].toMap()[QStringLiteral("text")].toString().isEmpty());
        QCOMPARE(first[0].toMap()[QStringLiteral("kind")].toString(), QStringLiteral("text"));
        QCOMPARE(sections[0].toMap()[QStringLiteral("title")].toString(), QString());
        QCOMPARE(sections[1].toMap()[QStringLiteral("title")].toString(), QStringLiteral("Marken"));

        // An unknown id does not keep the previous topic on display: title and sections become
        // empty, and nothing aborts as it would in topic() above.
        model.select(QStringLiteral("gibt-es-nicht"));
        QCOMPARE(model.title(), QString());
        QVERIFY(model.sections().isEmpty());
    }

    // Which page a language gets is the foundation's; here the click opens it.
    void handbookButtonOpensThePage_data()
    {
        QTest::addColumn<bool>("hasPage");
        QTest::newRow("page") << true;
        QTest::newRow("no page") << false;
    }
    void handbookButtonOpensThePage()
    {
        QFETCH(bool, hasPage);
        QTemporaryDir dir;
        // The name has to fit the language "de" that is set further down, as the page is chosen by
        // language.
        const QString page = dir.filePath(QStringLiteral("Prozess-Handbuch-de.html"));
        // An empty file is enough, because the click only hands over its address. Without the file
        // the folder exists but has no page in it.
        if (hasPage) {
            QFile f(page);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        AppInfo::setResourcesPathForTesting(dir.path());
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        // Records the addresses it is asked to open, so that no real program starts. It is a local
        // object, and cleanup() takes the pointer back after the slot.
        RecordingWorkspace workspace;
        Workspace::setCurrent(&workspace);

        // Through the window's button, as the user clicks it.
        QQmlEngine engine;
        // The engine is declared before the window, so the window is destroyed first. In the other
        // order its items would outlive the engine they were made by.
        QScopedPointer<QQuickWindow> window(helpWindow(engine));
        QVERIFY(window);
        window->property("model").value<HelpViewModel *>()->select(QStringLiteral("handbuch"));
        QQuickItem *button = nullptr;
        // The button belongs to the topic just selected and may appear only after events have been
        // processed, hence the repeated attempt. The width is awaited below because click() aims
        // at the middle.
        QTRY_VERIFY((button = byName(window.get(), QStringLiteral("handbookButton"))));
        QVERIFY(button->isVisible());
        QTRY_VERIFY(button->width() > 0);
        click(window.get(), button);

        // Exactly one address is expected, so opening the page twice would fail as well. Without a
        // page nothing must be handed over.
        if (hasPage)
            QCOMPARE(workspace.opened(), QList<QUrl>{QUrl::fromLocalFile(page)});
        else
            QVERIFY(workspace.opened().isEmpty());
        QVERIFY(!FloatingNotice::isVisible());
    }

    // The desktop's opener as the tool table finds it: missing, refusing (as
    // xdg-open does without a handler) or taking the page. Without one the
    // floating notice says so and where the page lies; a page that opened
    // shows nothing.
    void handbookWithoutOpener_data()
    {
        QTest::addColumn<QString>("opener"); // empty: none
        QTest::addColumn<bool>("noticed");
        QTest::newRow("no xdg-open") << QString() << true;
        QTest::newRow("xdg-open fails") << "exit 3" << true;
        QTest::newRow("xdg-open opens") << "exit 0" << false;
    }
    void handbookWithoutOpener()
    {
        QFETCH(QString, opener);
        QFETCH(bool, noticed);
        QTemporaryDir dir;
        // The folder name has a space and a letter outside ASCII on purpose: the path must reach
        // the opener whole, neither split nor escaped.
        const QString page = dir.filePath(QStringLiteral("Hand buch ä/Prozess-Handbuch-de.html"));
        QVERIFY(QDir().mkpath(QFileInfo(page).path()));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        AppInfo::setResourcesPathForTesting(QFileInfo(page).path());
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        const QString desktop = dir.filePath(QStringLiteral("desktop"));
        const QString args = dir.filePath(QStringLiteral("args"));
        // The folder is made even when the row has no opener. The search then meets an ordinary
        // system folder that just lacks the tool.
        QVERIFY(QDir().mkpath(desktop + QStringLiteral("/usr/bin")));
        if (!opener.isEmpty()) {
            QFile tool(desktop + QStringLiteral("/usr/bin/xdg-open"));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\n" + opener.toUtf8() + "\n");
            tool.close();
            // Without the right to execute, the script would count as a tool that cannot be run,
            // and the rows with an opener would not test what they name. It is closed first so
            // that its content is on disk.
            QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        ToolTable::setDesktopRoot(desktop);
        // Without a recording workspace the call takes the real way to the desktop's opener, which
        // is the subject of this test.
        Workspace::setCurrent(nullptr);
        FloatingNotice::hide();
        // A notice from an earlier row must be gone before the call, or the check of its
        // visibility below could see the old one. It is waited for, as hiding need not be finished
        // at once.
        QTRY_VERIFY(!FloatingNotice::isVisible());

        HelpViewModel model;
        // openHandbook() returns true exactly when the page was opened, so its result is the
        // opposite of the notice being shown.
        QCOMPARE(model.openHandbook(), !noticed);
        // Put back before the remaining checks, since those leave the slot on a failure and
        // cleanup() does not reset the desktop root.
        ToolTable::setDesktopRoot(QString());
        if (!opener.isEmpty()) {
            QFile given(args);
            QVERIFY(given.open(QIODevice::ReadOnly));
            // The recorded text must be the path and one line break, which shows that the opener
            // received a single argument. This holds for the refusing opener too: it was called,
            // but failed.
            QCOMPARE(QString::fromUtf8(given.readAll()), page + QLatin1Char('\n'));
        }
        QCOMPARE(FloatingNotice::isVisible(), noticed);
        if (noticed) {
            QCOMPARE(FloatingNotice::model().title(), QStringLiteral("Handbuch lässt sich nicht öffnen"));
            QVERIFY2(FloatingNotice::model().message().contains(page), qPrintable(FloatingNotice::model().message()));
            FloatingNotice::hide();
        }
    }

    // ---- the window ----------------------------------------------------------

    void windowOpensOnceByIdentity()
    {
        AppShell shell({});
        QVERIFY(!shell.helpWindow());
        // The lambda refers to the local shell, so it must not be used after this slot. cleanup()
        // clears it.
        ShellActions::shared().openWindow = [&shell](const QString &id) { shell.openWindow(id); };

        // The menu command of the main window opens it.
        shell.openWindow(QStringLiteral("main"));
        QQuickWindow *main = shell.mainWindow();
        QVERIFY(main);
        // Commands are not items in the visual tree, so this searches the QObject children and not
        // through byName().
        QObject *command = main->findChild<QObject *>(QStringLiteral("helpCommand"));
        QVERIFY(command);
        QCOMPARE(command->property("text").toString(), QStringLiteral("Quorvel-Hilfe"));
        QCOMPARE(command->property("shortcut").value<QKeySequence>(), QKeySequence(QStringLiteral("Ctrl+?")));
        // Triggers the command by name, which spares the test from working the platform's own menu
        // bar.
        QVERIFY(QMetaObject::invokeMethod(command, "trigger"));

        // A QPointer becomes null when the window is deleted. The wait after close() further down
        // depends on that.
        QPointer<QQuickWindow> help = shell.helpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->objectName(), QStringLiteral("hilfe"));
        QCOMPARE(help->title(), QStringLiteral("Quorvel-Hilfe"));
        QCOMPARE(help->size(), QSize(900, 620));
        QCOMPARE(help->minimumSize(), QSize(780, 480));
        // The selection is moved away from the first topic, so that a window made anew would give
        // itself away by starting at "start" again.
        auto *model = help->property("model").value<HelpViewModel *>();
        model->select(QStringLiteral("daten"));

        // Found by identity, not by title: a second open brings the same one.
        help->setTitle(QStringLiteral("umbenannt"));
        shell.openWindow(QStringLiteral("hilfe"));
        QCOMPARE(shell.helpWindow(), help.data());
        QCOMPARE(model->selection(), QStringLiteral("daten"));
        // Adds true as 1 and false as 0 over all top-level windows. It would find a second help
        // window even if the shell kept track of only one.
        int named = 0;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            named += w->objectName() == QLatin1String("hilfe");
        QCOMPARE(named, 1);

        // Closed, it is gone; the next one starts at the first topic.
        help->close();
        // The window is not merely hidden but deleted, and that may happen in a later round of the
        // event loop, so it is waited for.
        QTRY_VERIFY(!help);
        shell.openWindow(QStringLiteral("hilfe"));
        QVERIFY(shell.helpWindow());
        QCOMPARE(shell.helpWindow()->property("model").value<HelpViewModel *>()->selection(), QStringLiteral("start"));
        QVERIFY(shell.mainWindow() == main);
    }

    void newTopicStartsAtTheTop()
    {
        QQmlEngine engine;
        QScopedPointer<QQuickWindow> window(helpWindow(engine));
        QVERIFY(window);
        // At the minimum height of 480 the long topic does not fit, and there is something to
        // scroll.
        window->resize(900, 480);
        auto *model = window->property("model").value<HelpViewModel *>();
        model->select(QStringLiteral("mavrix"));
        auto *content = byName(window.get(), QStringLiteral("topicContent"));
        QVERIFY(content);
        // The content gets its height only when it has been laid out. Scrolling before that would
        // have no range to move in.
        QTRY_VERIFY(content->property("contentHeight").toReal() > content->height());
        // The largest scroll position is content height minus view height: 1500 in a view of 480
        // gives 1020. The check after it makes sure the page really left the top, or the final 0
        // would prove nothing.
        content->setProperty("contentY", content->property("contentHeight").toReal() - content->height());
        QVERIFY(content->property("contentY").toReal() > 0);

        click(window.get(), byName(window.get(), QStringLiteral("topic-daten")));
        QCOMPARE(model->selection(), QStringLiteral("daten"));
        // Compared at once, without waiting, so the new topic must already start at the top when
        // the click has been handled.
        QCOMPARE(content->property("contentY").toReal(), 0.0);
    }

    // Tab walks the topics and the page's links and buttons, each with its
    // ring; Escape and Ctrl+W close the window.
    void keyboard_data()
    {
        QTest::addColumn<QKeySequence>("closing");
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    }
    void keyboard()
    {
        QFETCH(QKeySequence, closing);
        QQmlEngine engine;
        QScopedPointer<QQuickWindow> window(helpWindow(engine));
        QVERIFY(window);
        window->requestActivate();
        // Key events and the focus go to the active window, so the walk with Tab must not begin
        // before this.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The topic with both markers: the mail link and the handbook button.
        auto *model = window->property("model").value<HelpViewModel *>();
        // The topic is looked up by its handbook marker and not by a fixed id, so the test keeps
        // working when the button moves to another topic.
        QString withMarkers;
        for (const HelpBook::Topic &topic : HelpBook::topics())
            for (const HelpBook::Section &section : topic.sections)
                if (section.paragraphs.contains(HelpBook::handbookMarker))
                    withMarkers = topic.id;
        QVERIFY(!withMarkers.isEmpty());
        model->select(withMarkers);

        const QList<FocusWalk::Stop> stops = FocusWalk::tabCycle(window.get());
        QStringList reached, withoutRing;
        for (const FocusWalk::Stop &stop : stops) {
            // Each stop is noted by name, and those without a visible focus ring are gathered
            // separately, so one run reports all of them and not only the first.
            reached << FocusWalk::nameOf(stop.item);
            if (!stop.ring)
                withoutRing << FocusWalk::nameOf(stop.item);
        }
        QStringList expected{QStringLiteral("handbookButton")};
        for (const HelpBook::Topic &topic : HelpBook::topics())
            expected << QStringLiteral("topic-") + topic.id;
        // removeOne() takes out one entry and is false when none is left, so each expected control
        // must have been reached. Other stops may exist as well, but they still need a ring.
        for (const QString &control : expected)
            QVERIFY2(reached.removeOne(control), qPrintable(control + QStringLiteral(" not reached: ") + reached.join(u',')));
        QVERIFY2(withoutRing.isEmpty(), qPrintable(QStringLiteral("no ring: ") + withoutRing.join(u',')));

        // Shows that the walk with Tab has not closed the window, so that the closing below is due
        // to the key alone.
        QVERIFY(window->isVisible());
        QTest::keySequence(window.get(), closing);
        QTRY_VERIFY(!window->isVisible());
    }

    // ---- the handbook pages --------------------------------------------------

    void handbookPagesInTheBundle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << "de";
        QTest::newRow("en") << "en";
    }
    void handbookPagesInTheBundle()
    {
        QFETCH(QString, language);
        const QString name = QStringLiteral("Prozess-Handbuch-%1.html").arg(language);
        const QString page = readAll(QDir(bundleResources()).filePath(name));
        QVERIFY2(!page.isEmpty(), qPrintable(bundleResources() + QLatin1Char('/') + name));
        // The page in the bundle must equal the one in the sources. An edited page that was not
        // copied again into the bundle fails here.
        QCOMPARE(page, readAll(QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("resources/") + name)));
        QVERIFY(page.contains(QStringLiteral("<html lang=\"%1\">").arg(language)));

        // "loads nothing from the network": no external address, script or import.
        static const QRegularExpression external(
            QStringLiteral("(src|href|action)\\s*=\\s*[\"']?\\s*(https?:|//)|url\\(|@import|<script|<link|<img|<iframe"),
            QRegularExpression::CaseInsensitiveOption);
        // Addresses with http, https or a bare // in src, href or action are refused, and so is
        // any script, link, img or iframe tag, even a local one. Links of the form "#mavrix" pass.
        // Upper and lower case make no difference.
        const QRegularExpressionMatch hit = external.match(page);
        QVERIFY2(!hit.hasMatch(), qPrintable(hit.captured()));

        // Both languages have the same chapters, in the same order, and every
        // in-page link lands on one.
        static const QRegularExpression heading(QStringLiteral("<h2 id=\"([a-z]+)\""));
        // Only ids of small letters a to z are collected; an id with a digit or hyphen would be
        // missing from the list. Both languages use the same German ids, so one expected list
        // serves for both pages.
        QStringList chapters;
        for (const auto &m : heading.globalMatch(page))
            chapters << m.captured(1);
        QCOMPARE(chapters, (QStringList{"grundsaetze", "bereinigen", "wartung", "updates", "deinstallieren", "mavrix",
                                        "netzwerk", "dateien", "nachpruefen", "entfernen"}));
        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        // Has to come after the chapters have been collected, as they are the only targets
        // allowed. A link to a table row or another id would fail.
        for (const auto &m : link.globalMatch(page))
            QVERIFY2(chapters.contains(m.captured(1)), qPrintable(m.captured(1)));
    }

    // The handbook names the folders of every cleanup area, the maintenance
    // commands and the app's own files as the code has them.
    void handbookFollowsTheCode_data() { handbookPagesInTheBundle_data(); }
    void handbookFollowsTheCode()
    {
        QFETCH(QString, language);
        const QString page =
            readAll(QDir(bundleResources()).filePath(QStringLiteral("Prozess-Handbuch-%1.html").arg(language)));
        QVERIFY(!page.isEmpty());

        for (CleanupCategory c : CleanupCategories::all()) {
            const QString raw = CleanupCategories::rawValue(c);
            const QString row = areaRow(page, raw);
            QVERIFY2(!row.isEmpty(), qPrintable(raw));
            // The titles in the code are German, so only the German page can be compared with
            // them. They are escaped first, because the page holds an & as &amp;.
            if (language == QLatin1String("de"))
                QVERIFY2(row.contains(CleanupCategories::title(c).toHtmlEscaped()), qPrintable(raw));
            for (const QString &root : CleanupGuard::roots(c)) {
                // Turns a folder of the test's tree into the form a reader knows. The temporary
                // folder is asked for first, then the home, which becomes ~/…. Folders on other
                // volumes are left unchecked. All others are made relative to the test's system
                // root and get a leading slash: /t/sys/Library/Caches becomes /Library/Caches for
                // a root of /t/sys.
                QString shown;
                if (root == CleanupGuard::temporaryRoot())
                    shown = QStringLiteral("$TMPDIR");
                else if (root.startsWith(Paths::home() + QLatin1Char('/')))
                    shown = homeForm(root);
                else if (root.startsWith(Paths::volumes() + QLatin1Char('/')))
                    continue;
                else
                    shown = QLatin1Char('/') + QDir(Paths::system(QStringLiteral("/"))).relativeFilePath(root);
                // The surrounding code tags force a match of the whole path. Without them
                // ~/Library would be satisfied by a longer path that merely begins with it.
                QVERIFY2(row.contains(QStringLiteral("<code>%1</code>").arg(shown.toHtmlEscaped())),
                         qPrintable(raw + QStringLiteral(": ") + shown));
            }
        }

        const QString maintenance = section(page, QStringLiteral("wartung"));
        // Only the file name of a tool is looked for, so the chapter may write it with or without
        // its folder. A tool added to a job must be named in both languages.
        for (MaintenanceCenter::Job job : MaintenanceCenter::allJobs())
            for (const QString &tool : MaintenanceCenter::tools(job))
                QVERIFY2(maintenance.contains(QFileInfo(tool).fileName()), qPrintable(tool));

        const QString files = section(page, QStringLiteral("dateien"));
        // The paths come from the parts of the app that write there, so a moved file makes the
        // page fail. All of them lie in the home, as homeForm() needs.
        for (const QString &file : {CleanupRunner::logFile(), MaintenanceCenter::logFile(), DevLog::file(),
                                    Paths::preferencesFile(), Paths::appCaches()})
            QVERIFY2(files.contains(homeForm(file)), qPrintable(homeForm(file)));

        const QString mavrix = section(page, QStringLiteral("mavrix"));
        // The polite signal and the forced one: the page must name both, since a program that does
        // not end on the first is stopped by the second.
        for (const char *fact : {"SIGTERM", "SIGKILL"})
            QVERIFY2(mavrix.contains(QLatin1String(fact)), fact);
    }

    // ---- by eye ----------------------------------------------------------------

    void render_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("topicId");
        // Eight of the twelve topics, each in both appearances, give 16 pictures. The row's name
        // carries the appearance, as does the file.
        for (const char *id : {"start", "bereinigen", "mavrix", "berechtigungen", "quorvel-updates", "handbuch", "entfernen", "hilfe"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1-light").arg(id))) << Theme::Appearance::light << id;
            QTest::newRow(qPrintable(QStringLiteral("%1-dark").arg(id))) << Theme::Appearance::dark << id;
        }
    }
    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, topicId);
        // Pinned before the window is made, so its first frame already has the right colours.
        // cleanup() releases it again.
        Theme::shared().pinAppearance(appearance);
        // Set up before the engine, so that warnings from loading the window are collected as
        // well.
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QScopedPointer<QQuickWindow> window(helpWindow(engine));
        QVERIFY(window);
        window->property("model").value<HelpViewModel *>()->select(topicId);
        QTest::qWait(300); // scroll-bar and hover fades settle

        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const QString name = QStringLiteral("help-%1-%2.png")
                                 .arg(topicId, appearance == Theme::Appearance::dark ? QStringLiteral("dark")
                                                                                      : QStringLiteral("light"));
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(name)));
        // A point four pixels in from the lower right corner, where the page's background shows.
        // Lightness runs from 0 to 255; dark must be below 100 and light above 150, so a grey in
        // between fails in either appearance.
        const QColor corner = image.pixelColor(image.width() - 4, image.height() - 4);
        QVERIFY2(Theme::shared().isDark() ? corner.lightness() < 100 : corner.lightness() > 150, qPrintable(corner.name()));

        // The selected row is the only one drawn as selected.
        for (const QVariant &t : window->property("model").value<HelpViewModel *>()->topics()) {
            // Each topic's row is compared, not just the chosen one, so a second row left marked
            // as selected is noticed.
            const QString id = t.toMap()[QStringLiteral("id")].toString();
            QQuickItem *row = byName(window.get(), QStringLiteral("topic-") + id);
            QVERIFY(row);
            QCOMPARE(row->property("isSelected").toBool(), id == topicId);
        }
        // Checked with the whole topic in view: a long one scrolls.
        QQuickItem *content = byName(window.get(), QStringLiteral("topicContent"));
        // qMax keeps the window from shrinking for short topics, and qCeil rounds up so that no
        // fraction of a pixel stays hidden. The picture has been taken before, at the normal size.
        window->resize(window->width(), qMax(window->height(), qCeil(content->property("contentHeight").toReal())));
        // The view follows the window's new height only after layout. Checking earlier would still
        // see the cut-off page.
        QTRY_COMPARE(content->height(), qreal(window->height()));
        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // Comes last, so that warnings from the selection, the grab and the resizing count too.
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    // The caller owns the window and must keep the engine alive longer than it. Every failure
    // gives a null pointer, which the tests check before going on.
    static QQuickWindow *helpWindow(QQmlEngine &engine)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Screens/Help/HelpWindow.qml")));
        QObject *made = component.create();
        // The reason, for example a QML error, is known only here, so it is printed before the
        // null pointer goes back and the test reports merely that there is no window.
        if (!made)
            qWarning("%s", qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(made);
        if (!window)
            return nullptr;
        // Shown and exposed before it is returned, so that the tests can click in it and grab its
        // picture straight away.
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // A member and not a local of initTestCase(), so it stays in place until the last slot is
    // done.
    MacTree m_tree;
};

QUORVEL_LAPTOP_TEST_MAIN(TestHelp)
#include "tst_help.moc"
