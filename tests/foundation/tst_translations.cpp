/*
 * Checks that interface texts come out in German or English as the chosen language asks, and that
 * the .ts files behind them are complete. One half parses those files into entries and looks for
 * gaps, wrong placeholders and missing plurals, also against the string literals in the sources.
 * The other half installs the compiled translators and compares real texts. The language code is
 * set before a translator is installed, and both are undone after each test, as is the temporary
 * file tree. QUORVEL_SOURCE_DIR must name the source folder.
 */
#include "AppInfo.h"
#include "AppLauncher.h"
#include "AppLanguage.h"
#include "HelperMessage.h"
#include "LoginItem.h"
#include "Preferences.h"
#include "Privileged.h"
#include "SafetyPolicy.h"
#include "SavingsCenter.h"
#include "Shell.h"
#include "SystemInfo.h"
#include "Trash.h"

#include "fixtures/MacTree.h"

#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

namespace {

using Producer = std::function<QString()>;
} // namespace
// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed around it. It lets a Producer be the type of a QTest column.
Q_DECLARE_METATYPE(Producer)
namespace {

// One message of the .ts as lupdate wrote it.
struct TsEntry
{
    QString context;
    QString source;
    QString comment;
    QString file;  // the source file it came from (carried over from the entry before)
    QString type;  // "unfinished", "vanished", "obsolete" or empty when done
    // Decides how translations is filled: with the one text of the translation element, or with a
    // text per numerusform child.
    bool numerus = false;
    QStringList translations;  // one, or the numerus forms
};

QString tsPath(const QString &language = QStringLiteral("en"))
{
    // The call to arg binds tighter than the plus, so it works on the literal alone and a percent
    // sign in the folder's path stays as it is.
    return qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/resources/translations/quorvel_%1.ts").arg(language);
}

// Walks the XML once and collects an entry per message. The error text is written only on failure,
// so the caller passes an empty one and must check it: after a parse error the entries read so far
// are still returned.
QList<TsEntry> readTs(QString *error, const QString &language = QStringLiteral("en"))
{
    QFile file(tsPath(language));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file.fileName();
        return {};
    }
    QList<TsEntry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    QString lastFile;
    TsEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("context")) {
                // A new context starts without a carried-over file, so its entries have none until
                // a location names one.
                lastFile.clear();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Starts blank, so that a comment or plural form of the previous message cannot
                // leak into this one.
                entry = TsEntry{};
                entry.context = context;
                entry.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (name == QLatin1String("location")) {
                const auto f = xml.attributes().value(QLatin1String("filename"));
                // A location without a filename means the same file as the one before it, so the
                // last name seen is remembered. The entry keeps the first file it gets, even if
                // the text occurs in several.
                if (!f.isEmpty())
                    lastFile = f.toString();
                if (entry.file.isEmpty())
                    entry.file = lastFile;
            } else if (name == QLatin1String("source")) {
                entry.source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                entry.comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                // A finished translation has no type attribute, which gives the empty text here.
                entry.type = xml.attributes().value(QLatin1String("type")).toString();
                // A plural message holds child elements, which readElementText treats as an error
                // by default, so its texts are collected one by one in the numerusform branch.
                if (!entry.numerus)
                    entry.translations = {xml.readElementText()};
            } else if (name == QLatin1String("numerusform")) {
                entry.translations.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Stored at the closing tag, when all children of the message have been read.
            entries.append(entry);
        }
    }
    // The loop also ends on malformed XML, because atEnd turns true after an error.
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// %1 … %99, %n and %Ln, sorted: a translation must carry the same ones.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%(L?n|\\d+)"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(0));
    // Sorting lets a translation change the order: "%2 von %1" and "%1 of %2" both give %1, %2.
    // Repeats are kept, so a placeholder must also occur equally often.
    found.sort();
    return found;
}

void removeTranslators()
{
    // Finds translators only as children of the application. The result is a separate list, so
    // deleting them while looping over it does not disturb the loop.
    const auto translators = QCoreApplication::instance()->findChildren<QTranslator *>();
    for (QTranslator *t : translators)
        delete t;  // a deleted translator leaves the application by itself
}

// The entries are read once for the whole run. The tree is made anew for each test function and,
// where there are data rows, for each row.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void translatorFollowsTheInterfaceLanguage();
    void textsFollowTheInterfaceLanguage_data();
    void textsFollowTheInterfaceLanguage();
    void everyEntryIsFinished();
    void compiledTranslationMatchesTheSource();
    void qmlTextsUseTheirFileAsContext();
    void germanFileHoldsEveryPluralAndNothingElse();
    void pluralsFollowTheInterfaceLanguage_data();
    void pluralsFollowTheInterfaceLanguage();

private:
    void installEnglish();

    QList<TsEntry> m_entries;
    QList<TsEntry> m_german;
    std::unique_ptr<MacTree> m_tree;
};

void TestTranslations::initTestCase()
{
    QString error;
    m_entries = readTs(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!m_entries.isEmpty());
    // The error text can be used again because the check above leaves the function unless it is
    // empty.
    m_german = readTs(&error, QStringLiteral("de"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!m_german.isEmpty());
}

void TestTranslations::init()
{
    m_tree = std::make_unique<MacTree>();
    QVERIFY(m_tree->isValid());
    m_tree->activate();
}

void TestTranslations::cleanup()
{
    // Puts back what a test may have changed for the whole process, so that the next one does not
    // inherit a translator, a language or a login item path.
    removeTranslators();
    AppInfo::setLanguageCodeForTesting(std::nullopt);
    LoginItem::setExecutableForTesting(QString());
    m_tree.reset();
}

void TestTranslations::installEnglish()
{
    // A failed check in here leaves only this helper and not the test that called it, though the
    // failure is still recorded.
    AppInfo::setLanguageCodeForTesting(QStringLiteral("en"));
    QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
}

void TestTranslations::translatorFollowsTheInterfaceLanguage()
{
    QVERIFY(QFile::exists(QStringLiteral(":/i18n/quorvel_en.qm")));
    QVERIFY(QFile::exists(QStringLiteral(":/i18n/quorvel_de.qm")));

    // German carries only its plural forms: every other text is its source.
    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator *>().size(), 1);
    QCOMPARE(QCoreApplication::translate("Shell", "Zeitüberschreitung"), QStringLiteral("Zeitüberschreitung"));
    // Without this the German translator could still be among the application's children, and the
    // count after installing the English one would be 2.
    removeTranslators();

    installEnglish();
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator *>().size(), 1);
    QCOMPARE(QCoreApplication::translate("Shell", "Zeitüberschreitung"), QStringLiteral("Timed out"));
}

// Real code paths of several contexts: German as written without a
// translator, English with the installed one. A context the code asks for
// that differs from the one lupdate recorded shows up here as German.
void TestTranslations::textsFollowTheInterfaceLanguage_data()
{
    // The rows hold functions instead of finished texts, since a text must be made after its
    // translator is in place. QtTest calls this function before init, so m_tree is not there yet:
    // the lambdas may use it only when they are called.
    QTest::addColumn<Producer>("produce");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");

    QTest::newRow("Shell: missing tool")
        << Producer([] { return Shell::run(QStringLiteral("/usr/bin/quorvel-no-such-tool"), {}, 5).error; })
        << QStringLiteral("Das Programm /usr/bin/quorvel-no-such-tool wurde nicht gefunden.")
        << QStringLiteral("The tool /usr/bin/quorvel-no-such-tool wasn’t found.");
    QTest::newRow("Shell: time-out") << Producer([this] {
        const QString tool = QStringLiteral("/usr/bin/slow");
        // Its own guard: a Shell that never ends it fails the row after 30 s
        // instead of waiting out ctest's limit.
        m_tree->fakeToolScript(tool, "end=$(( $(date +%s) + 30 ))\n"
                                     "while [ \"$(date +%s)\" -lt \"$end\" ]; do sleep 0.05; done\nexit 4\n");
        // The limit of 0.1 is far below the script's 30 seconds, so the limit is what ends the
        // run.
        return Shell::run(tool, {}, 0.1).error;
    }) << QStringLiteral("Zeitüberschreitung")
       << QStringLiteral("Timed out");
    // The reason goes in as German text and comes out in the language of the interface; in German
    // it stays as it is.
    QTest::newRow("HelperMessage: reason")
        << Producer([] { return HelperMessage::localized(QStringLiteral("Quelle fehlt")); })
        << QStringLiteral("Quelle fehlt") << QStringLiteral("Source missing");
    // The inner reason in brackets has to be translated too, not just the sentence around it.
    QTest::newRow("HelperMessage: rebuilt reason")
        << Producer([] { return HelperMessage::localized(QStringLiteral("Führt an einen geschützten Ort (Systembereich)")); })
        << QStringLiteral("Führt an einen geschützten Ort (Systembereich)")
        << QStringLiteral("Leads to a protected location (System area)");
    // The path in front is kept and only the reason behind it changes.
    QTest::newRow("HelperMessage: reason about a path")
        << Producer([] { return HelperMessage::localized(QStringLiteral("/Applications/A.app: für den Benutzer nicht lesbar")); })
        << QStringLiteral("/Applications/A.app: für den Benutzer nicht lesbar")
        << QStringLiteral("/Applications/A.app: not readable for the user");
    QTest::newRow("HelperMessage: a bound file kept") << Producer([] {
        return HelperMessage::localized(QStringLiteral("„/Applications/A.app/Beleg.pdf“ ist eine eingehängte Datei und bleibt unberührt."));
    }) << QStringLiteral("„/Applications/A.app/Beleg.pdf“ ist eine eingehängte Datei und bleibt unberührt.")
       << QStringLiteral("“/Applications/A.app/Beleg.pdf” is a mounted file and is left untouched.");
    // A text that is none of the known reasons passes unchanged in both languages, so a tool's own
    // output is not lost.
    QTest::newRow("HelperMessage: tool output passes") << Producer([] {
        return HelperMessage::localized(QStringLiteral("rm: Operation not permitted"));
    }) << QStringLiteral("rm: Operation not permitted")
       << QStringLiteral("rm: Operation not permitted");
    // No violation becomes an empty text, which matches neither column and so fails the row.
    QTest::newRow("SafetyPolicy: system area") << Producer([this] {
        return SafetyPolicy::violation(m_tree->path(QStringLiteral("/System/Library/Foo")), false, false).value_or(QString());
    }) << QStringLiteral("Systembereich")
       << QStringLiteral("System area");
    QTest::newRow("SafetyPolicy: collection folder") << Producer([this] {
        return SafetyPolicy::violation(m_tree->path(QStringLiteral("/Library/Caches")), false, false).value_or(QString());
    }) << QStringLiteral("Sammelordner")
       << QStringLiteral("Shared parent folder");
    QTest::newRow("SystemInfo: processor")
        << Producer([] { return SystemInfo::processorName(true); })
        << QStringLiteral("Apple-Chip") << QStringLiteral("Apple silicon");
    QTest::newRow("Prefs: window mode")
        << Producer([] { return Prefs::title(WindowMode::comfortable); })
        << QStringLiteral("Gemütlich") << QStringLiteral("Comfortable");
    QTest::newRow("Prefs: notice hint")
        << Producer([] { return Prefs::hint(NoticePosition::topRight).value_or(QString()); })
        << QStringLiteral("wie die Mitteilungen von macOS") << QStringLiteral("like macOS notifications");
    // The locale is fixed for both runs, so only the words can differ between them, not the number
    // format.
    QTest::newRow("SavingsCenter: comparison") << Producer([] {
        return SavingsCenter::comparison(8000000, QLocale(QLocale::English, QLocale::Canada)).value_or(QString());
    }) << QStringLiteral("≈ 2 Fotos")
       << QStringLiteral("≈ 2 photos");
    QTest::newRow("SavingsCenter: source")
        << Producer([] { return SavingsCenter::title(SavingsCenter::Source::purgeable); })
        << QStringLiteral("Löschbarer Speicher") << QStringLiteral("Purgeable Space");
    // Nothing creates gone.txt in the fresh tree, so the move has to fail with this message.
    QTest::newRow("Trash: item gone") << Producer([this] {
        return Trash::moveToTrash(m_tree->userPath(QStringLiteral("gone.txt"))).error;
    }) << QStringLiteral("„gone.txt“ ist nicht mehr vorhanden – nichts wurde verschoben.")
       << QStringLiteral("“gone.txt” no longer exists—nothing was moved.");
    QTest::newRow("Privileged: offer button")
        << Producer([] { return Privileged::offerTexts().never; })
        << QStringLiteral("Nicht mehr fragen") << QStringLiteral("Don’t Ask Again");
    // On an empty list value(0) gives a default entry, so the row fails by comparison instead of
    // reading out of range. The trailing space belongs to the text.
    QTest::newRow("AppInfo: credits")
        << Producer([] { return AppInfo::aboutContent().credits.value(0).text; })
        << QStringLiteral("Entwickelt von ") << QStringLiteral("Developed by ");
    // Two texts are joined here: the reason sits inside the general failure message, and both must
    // come out in the same language. The path set here is taken back in cleanup.
    QTest::newRow("LoginItem: nested reason") << Producer([this] {
        LoginItem::setExecutableForTesting(m_tree->path(QStringLiteral("/Applications/Missing.app/Contents/MacOS/Missing")));
        return LoginItem::setEnabled(true).value_or(QString());
    }) << QStringLiteral("Das hat nicht geklappt: Das Programm wurde nicht gefunden. Tipp: Quorvel zuerst in den "
                         "Programme-Ordner legen.")
       << QStringLiteral("That didn’t work: The app wasn’t found. Tip: Move Quorvel to the Applications folder first.");
    // A text asked for under the file's own context, not the class lupdate
    // would guess from the function around the call.
    QTest::newRow("AppLauncher: program missing") << Producer([this] {
        return ProcessAppLauncher::runProblem(m_tree->path(QStringLiteral("/Applications/None.app/Contents/MacOS/None")))
            .value_or(QString());
    }) << QStringLiteral("Die Programmdatei fehlt.")
       << QStringLiteral("The executable is missing.");
    // The kit's texts (C++ and QML) through the same table.
    QTest::newRow("kit: Format")
        << Producer([] { return QCoreApplication::translate("Format", "unbekannt"); })
        << QStringLiteral("unbekannt") << QStringLiteral("unknown");
    // Asks the table directly under the view's name, so no QML has to be loaded.
    QTest::newRow("kit: QML view")
        << Producer([] { return QCoreApplication::translate("FreezeNoticeView", "Laufwerk wird geprüft – bitte kurz warten"); })
        << QStringLiteral("Laufwerk wird geprüft – bitte kurz warten")
        << QStringLiteral("Checking the disk—please wait a moment");
}

void TestTranslations::textsFollowTheInterfaceLanguage()
{
    QFETCH(Producer, produce);
    QFETCH(QString, german);
    QFETCH(QString, english);

    // The German run has a translator as well. It holds plural forms only, so these texts come
    // back as their sources.
    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    QCOMPARE(produce(), german);

    // The producer runs a second time in the same process, so a text kept from the German run
    // would show up as a mismatch.
    removeTranslators();
    installEnglish();
    QCOMPARE(produce(), english);
}

void TestTranslations::everyEntryIsFinished()
{
    // Problems are gathered instead of checked one at a time, so a single run lists them all.
    QStringList problems;
    for (const TsEntry &e : std::as_const(m_entries)) {
        const QString where = e.context + QStringLiteral(" / ") + e.source.left(60);
        // Any type counts: vanished and obsolete entries have to leave the file, just as
        // unfinished ones have to be completed. The remaining checks are skipped, so such an entry
        // is listed once.
        if (!e.type.isEmpty()) {
            problems << where + QStringLiteral(": ") + e.type;
            continue;
        }
        // A null QString equals an empty one, so this also finds a single blank form among
        // several.
        if (e.translations.isEmpty() || e.translations.contains(QString())) {
            problems << where + QStringLiteral(": empty translation");
            continue;
        }
        // Each plural form is checked by itself: a singular written as "1 day" for "%n Tage" is a
        // problem, because its %n is missing.
        for (const QString &t : e.translations) {
            if (placeholders(t) != placeholders(e.source))
                problems << where + QStringLiteral(": placeholders differ in \"") + t + QLatin1Char('"');
            // Only the low opening quote is looked for, since the German closing quote is the same
            // character as the English opening one. The dash counts only with spaces around it;
            // the English texts set theirs without.
            if (t.contains(QStringLiteral("„")) || t.contains(QStringLiteral(" – ")))
                problems << where + QStringLiteral(": German quotes or dash in \"") + t + QLatin1Char('"');
        }
        if (e.numerus && e.translations.size() != 2)
            problems << where + QStringLiteral(": English needs two plural forms");
    }
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("run scripts/update-translations and translate:\n") + problems.join(QLatin1Char('\n'))));
}

// The .qm in the library is the one built from the .ts in the sources.
void TestTranslations::compiledTranslationMatchesTheSource()
{
    installEnglish();
    for (const TsEntry &e : std::as_const(m_entries)) {
        // Unfinished and empty entries are left to everyEntryIsFinished, which names them.
        if (!e.type.isEmpty() || e.translations.isEmpty())
            continue;
        // The byte arrays need names of their own because translate gets bare pointers into them,
        // which must stay valid during the calls below.
        const QByteArray context = e.context.toUtf8();
        const QByteArray source = e.source.toUtf8();
        const QByteArray comment = e.comment.toUtf8();
        // A message without a comment is looked up with a null pointer, just as code that gives no
        // disambiguation asks for it.
        const char *disambiguation = e.comment.isEmpty() ? nullptr : comment.constData();
        if (e.numerus) {
            for (int n : {1, 2}) {
                // The number 1 takes the first form and 2 the second. From "%n days" and n = 2 the
                // expected text becomes "2 days". A missing form gives an empty text and fails the
                // comparison.
                QString expected = e.translations.value(n == 1 ? 0 : 1);
                expected.replace(QStringLiteral("%n"), QString::number(n));
                QCOMPARE(QCoreApplication::translate(context.constData(), source.constData(), disambiguation, n),
                         expected);
            }
        } else {
            QCOMPARE(QCoreApplication::translate(context.constData(), source.constData(), disambiguation),
                     e.translations.first());
        }
    }
}

// qsTr looks texts up under the QML file's base name.
void TestTranslations::qmlTextsUseTheirFileAsContext()
{
    // Counted so that the test cannot pass merely because no entry came from a QML file.
    int qmlEntries = 0;
    for (const TsEntry &e : std::as_const(m_entries)) {
        if (!e.file.endsWith(QLatin1String(".qml")))
            continue;
        ++qmlEntries;
        // Folder and suffix are dropped: a text from DashboardView.qml must have the context
        // DashboardView.
        QCOMPARE(e.context, QFileInfo(e.file).baseName());
    }
    QVERIFY(qmlEntries > 0);
}

// Every text with %n in the sources has its German singular and plural; the
// German file holds those and nothing else, so that no German text is
// changed by it.
void TestTranslations::germanFileHoldsEveryPluralAndNothingElse()
{
    QStringList problems;
    QSet<QString> german;
    for (const TsEntry &e : std::as_const(m_german)) {
        const QString where = e.context + QStringLiteral(" / ") + e.source.left(60);
        // Added before the checks, so an entry that is present but faulty is not reported a second
        // time as missing.
        german << e.context + QLatin1Char('|') + e.source;
        // The chain stops at an entry's first problem. The size check has to stay ahead of the
        // placeholder check, which reads translations[0] and translations[1].
        if (!e.numerus)
            problems << where + QStringLiteral(": not a plural text");
        else if (!e.type.isEmpty())
            problems << where + QStringLiteral(": ") + e.type;
        else if (e.translations.size() != 2 || e.translations.contains(QString()))
            problems << where + QStringLiteral(": German needs two plural forms");
        else if (placeholders(e.translations[0]) != placeholders(e.source)
                 || placeholders(e.translations[1]) != placeholders(e.source))
            problems << where + QStringLiteral(": placeholders differ");
    }
    // The English file names every plural text with the context the code asks for.
    for (const TsEntry &e : std::as_const(m_entries))
        if (e.numerus && !german.contains(e.context + QLatin1Char('|') + e.source))
            problems << e.context + QStringLiteral(" / ") + e.source + QStringLiteral(": no German entry");

    // And straight from the sources: every literal with %n belongs to an
    // entry the German file has as a plural text.
    const QDir root(qEnvironmentVariable("QUORVEL_SOURCE_DIR"));
    // Matches a double-quoted literal with %n inside a single line. A backslash is taken together
    // with the character after it, so an escaped quote does not end the literal.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*%n(?:[^\"\\\\]|\\\\.)*)\""));
    int literals = 0;
    // Only these folders are scanned, with their subfolders. A new source folder has to be added
    // here, or this check passes over it.
    for (const char *dir : {"foundation", "platform", "ui-kit", "app", "screens", "cleanup", "maintenance", "apps",
                            "updates", "devtools"}) {
        QDirIterator it(root.filePath(QLatin1String(dir)), {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                            QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                // Skips only lines that begin with //. A quoted %n in a comment behind code still
                // counts as a literal.
                if (line.trimmed().startsWith(QLatin1String("//")))
                    continue;
                for (const auto &m : literal.globalMatch(line)) {
                    ++literals;
                    const QString text = m.captured(1);
                    // A part of the source is enough, because a long text may be split into
                    // adjacent literals and the captured piece is then only a section of it.
                    const bool known = std::any_of(m_german.begin(), m_german.end(), [&text](const TsEntry &e) {
                        return e.numerus && e.source.contains(text);
                    });
                    if (!known)
                        problems << root.relativeFilePath(f.fileName()) + QStringLiteral(": ") + text
                                        + QStringLiteral(": not a plural text of the German file");
                }
            }
        }
    }
    // Guards against a scan that matched nothing, for instance after the folders were renamed.
    QVERIFY(literals > 0);
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("run scripts/update-translations and translate:\n") + problems.join(QLatin1Char('\n'))));
}

// Real plural texts of the app, under the contexts the code asks for.
void TestTranslations::pluralsFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("two");
    // Shortens the rows. Context and source stay byte arrays because translate takes them as C
    // strings, while the expected texts are decoded from UTF-8 for the comparison.
    auto row = [](const char *name, const char *language, const char *context, const char *source, const char *one,
                  const char *two) {
        QTest::newRow(name) << language << QByteArray(context) << QByteArray(source) << QString::fromUtf8(one)
                            << QString::fromUtf8(two);
    };
    row("de tray", "de", "TrayIcon", "Quorvel, %n Updates verfügbar", "Quorvel, 1 Update verfügbar",
        "Quorvel, 2 Updates verfügbar");
    // Without a translator n = 1 would give "1 Updates", since only %n is replaced in the source.
    // The singular "1 Update" has to come from the German translation.
    row("de dashboard", "de", "DashboardView", "%n Updates", "1 Update", "2 Updates");
    row("de days", "de", "CleanupPrefs", "%n Tage", "1 Tag", "2 Tage");
    row("en tray", "en", "TrayIcon", "Quorvel, %n Updates verfügbar", "Quorvel, 1 update available",
        "Quorvel, 2 updates available");
    row("en days", "en", "CleanupPrefs", "%n Tage", "1 day", "2 days");
}
void TestTranslations::pluralsFollowTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, one);
    QFETCH(QString, two);
    AppInfo::setLanguageCodeForTesting(language);
    QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    // The same source is asked for twice, so only the number passed last selects the form.
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData(), nullptr, 1), one);
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData(), nullptr, 2), two);
}
} // namespace

// The QCoreApplication made here is the parent under which the tests look for installed
// translators; no GUI is needed, even for the texts that belong to QML views.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
