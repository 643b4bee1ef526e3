#include "AppInfo.h"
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
#include <QFileInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

namespace {

using Producer = std::function<QString()>;
} // namespace
Q_DECLARE_METATYPE(Producer)
namespace {

namespace {

// One message of the .ts as lupdate wrote it.
struct TsEntry
{
    QString context;
    QString source;
    QString comment;
    QString file;  // the source file it came from (carried over from the entry before)
    QString type;  // "unfinished", "vanished", "obsolete" or empty when done
    bool numerus = false;
    QStringList translations;  // one, or the numerus forms
};

QString tsPath()
{
    return qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/resources/translations/quorvel_en.ts");
}

QList<TsEntry> readTs(QString *error)
{
    QFile file(tsPath());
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
                lastFile.clear();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                entry = TsEntry{};
                entry.context = context;
                entry.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (name == QLatin1String("location")) {
                const auto f = xml.attributes().value(QLatin1String("filename"));
                if (!f.isEmpty())
                    lastFile = f.toString();
                if (entry.file.isEmpty())
                    entry.file = lastFile;
            } else if (name == QLatin1String("source")) {
                entry.source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                entry.comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                entry.type = xml.attributes().value(QLatin1String("type")).toString();
                if (!entry.numerus)
                    entry.translations = {xml.readElementText()};
            } else if (name == QLatin1String("numerusform")) {
                entry.translations.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            entries.append(entry);
        }
    }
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
    found.sort();
    return found;
}

void removeTranslators()
{
    const auto translators = QCoreApplication::instance()->findChildren<QTranslator *>();
    for (QTranslator *t : translators)
        delete t;  // a deleted translator leaves the application by itself
}

} // namespace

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

private:
    void installEnglish();

    QList<TsEntry> m_entries;
    std::unique_ptr<MacTree> m_tree;
};

void TestTranslations::initTestCase()
{
    QString error;
    m_entries = readTs(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!m_entries.isEmpty());
}

void TestTranslations::init()
{
    m_tree = std::make_unique<MacTree>();
    QVERIFY(m_tree->isValid());
    m_tree->activate();
}

void TestTranslations::cleanup()
{
    removeTranslators();
    AppInfo::setLanguageCodeForTesting(std::nullopt);
    LoginItem::setExecutableForTesting(QString());
    m_tree.reset();
}

void TestTranslations::installEnglish()
{
    AppInfo::setLanguageCodeForTesting(QStringLiteral("en"));
    QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
}

void TestTranslations::translatorFollowsTheInterfaceLanguage()
{
    QVERIFY(QFile::exists(QStringLiteral(":/i18n/quorvel_en.qm")));

    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    QVERIFY(!InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    QVERIFY(QCoreApplication::instance()->findChildren<QTranslator *>().isEmpty());

    installEnglish();
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator *>().size(), 1);
    QCOMPARE(QCoreApplication::translate("Shell", "Zeitüberschreitung"), QStringLiteral("Timed out"));
}

// Real code paths of several contexts: German as written without a
// translator, English with the installed one. A context the code asks for
// that differs from the one lupdate recorded shows up here as German.
void TestTranslations::textsFollowTheInterfaceLanguage_data()
{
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
        return Shell::run(tool, {}, 0.1).error;
    }) << QStringLiteral("Zeitüberschreitung")
       << QStringLiteral("Timed out");
    QTest::newRow("HelperMessage: reason")
        << Producer([] { return HelperMessage::localized(QStringLiteral("Quelle fehlt")); })
        << QStringLiteral("Quelle fehlt") << QStringLiteral("Source missing");
    QTest::newRow("HelperMessage: rebuilt reason")
        << Producer([] { return HelperMessage::localized(QStringLiteral("Führt an einen geschützten Ort (Systembereich)")); })
        << QStringLiteral("Führt an einen geschützten Ort (Systembereich)")
        << QStringLiteral("Leads to a protected location (System area)");
    QTest::newRow("HelperMessage: reason about a path")
        << Producer([] { return HelperMessage::localized(QStringLiteral("/Applications/A.app: für den Benutzer nicht lesbar")); })
        << QStringLiteral("/Applications/A.app: für den Benutzer nicht lesbar")
        << QStringLiteral("/Applications/A.app: not readable for the user");
    QTest::newRow("HelperMessage: tool output passes") << Producer([] {
        return HelperMessage::localized(QStringLiteral("rm: Operation not permitted"));
    }) << QStringLiteral("rm: Operation not permitted")
       << QStringLiteral("rm: Operation not permitted");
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
    QTest::newRow("SavingsCenter: comparison") << Producer([] {
        return SavingsCenter::comparison(8000000, QLocale(QLocale::English, QLocale::Canada)).value_or(QString());
    }) << QStringLiteral("≈ 2 Fotos")
       << QStringLiteral("≈ 2 photos");
    QTest::newRow("SavingsCenter: source")
        << Producer([] { return SavingsCenter::title(SavingsCenter::Source::purgeable); })
        << QStringLiteral("Löschbarer Speicher") << QStringLiteral("Purgeable Space");
    QTest::newRow("Trash: item gone") << Producer([this] {
        return Trash::moveToTrash(m_tree->userPath(QStringLiteral("gone.txt"))).error;
    }) << QStringLiteral("„gone.txt“ ist nicht mehr vorhanden – nichts wurde verschoben.")
       << QStringLiteral("“gone.txt” no longer exists—nothing was moved.");
    QTest::newRow("Privileged: offer button")
        << Producer([] { return Privileged::offerTexts().never; })
        << QStringLiteral("Nicht mehr fragen") << QStringLiteral("Don’t Ask Again");
    QTest::newRow("AppInfo: credits")
        << Producer([] { return AppInfo::aboutContent().credits.value(0).text; })
        << QStringLiteral("Entwickelt von ") << QStringLiteral("Developed by ");
    QTest::newRow("LoginItem: nested reason") << Producer([this] {
        LoginItem::setExecutableForTesting(m_tree->path(QStringLiteral("/Applications/Missing.app/Contents/MacOS/Missing")));
        return LoginItem::setEnabled(true).value_or(QString());
    }) << QStringLiteral("Das hat nicht geklappt: Das Programm wurde nicht gefunden. Tipp: Quorvel zuerst in den "
                         "Programme-Ordner legen.")
       << QStringLiteral("That didn’t work: The app wasn’t found. Tip: Move Quorvel to the Applications folder first.");
    // The kit's texts (C++ and QML) through the same table.
    QTest::newRow("kit: Format")
        << Producer([] { return QCoreApplication::translate("Format", "unbekannt"); })
        << QStringLiteral("unbekannt") << QStringLiteral("unknown");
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

    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    QVERIFY(!InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    QCOMPARE(produce(), german);

    installEnglish();
    QCOMPARE(produce(), english);
}

void TestTranslations::everyEntryIsFinished()
{
    QStringList problems;
    for (const TsEntry &e : std::as_const(m_entries)) {
        const QString where = e.context + QStringLiteral(" / ") + e.source.left(60);
        if (!e.type.isEmpty()) {
            problems << where + QStringLiteral(": ") + e.type;
            continue;
        }
        if (e.translations.isEmpty() || e.translations.contains(QString())) {
            problems << where + QStringLiteral(": empty translation");
            continue;
        }
        for (const QString &t : e.translations) {
            if (placeholders(t) != placeholders(e.source))
                problems << where + QStringLiteral(": placeholders differ in \"") + t + QLatin1Char('"');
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
        if (!e.type.isEmpty() || e.translations.isEmpty())
            continue;
        const QByteArray context = e.context.toUtf8();
        const QByteArray source = e.source.toUtf8();
        const QByteArray comment = e.comment.toUtf8();
        const char *disambiguation = e.comment.isEmpty() ? nullptr : comment.constData();
        if (e.numerus) {
            for (int n : {1, 2}) {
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
    int qmlEntries = 0;
    for (const TsEntry &e : std::as_const(m_entries)) {
        if (!e.file.endsWith(QLatin1String(".qml")))
            continue;
        ++qmlEntries;
        QCOMPARE(e.context, QFileInfo(e.file).baseName());
    }
    QVERIFY(qmlEntries > 0);
}

} // namespace

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
