/*
 * Checks the record that InstalledApp::fromBundle() builds from an application bundle, along with
 * what feeds it: the signing team, the origin of the application and the list of Homebrew casks.
 * Bundles are written into a fresh MacTree, and the code under test then reads them back from
 * disk. The language override, the cask cache and its clock are process-wide, so init() and
 * cleanup() set and reset them around the tests. A slot ending in _data supplies the rows for the
 * slot of the same name.
 */
#include "AppInfo.h"
#include "AppRecords.h"
#include "Clock.h"
#include "CodeSignature.h"
#include "HostilePlists.h"
#include "MacTree.h"
#include "Paths.h"

#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The record read from bundles in a Mac-like tree, and where it says the
// application came from.
class TestInstalledApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;

    // Version 2.1 and build 210 are fixed here because fieldsFromTheBundle() compares with them;
    // extra carries further Info.plist entries such as CFBundleDisplayName.
    QString app(const QString &name, const QString &id, const QMap<QString, QString> &extra = {})
    {
        return m_tree->makeApp(QStringLiteral("/Applications/") + name, id, QStringLiteral("2.1"),
                               QStringLiteral("210"), extra);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so bundles
    // written for one row cannot show up in the next.
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        // The cask list outlives a call by up to a minute, so without this a test could be given
        // the tokens of an earlier tree.
        HomebrewCasks::resetCache();
    }

    void cleanup()
    {
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        // The clock set by caskListKeptOneMinute() is a local variable there. A failed QCOMPARE
        // returns early and would skip a reset at the end of that test, while cleanup() still
        // runs.
        HomebrewCasks::setClockForTesting(nullptr);
        m_tree.reset();
    }

    void fieldsFromTheBundle()
    {
        const QString a = app(QStringLiteral("Example Editor.app"), QStringLiteral("com.example.editor"));
        m_tree->signApp(a, QStringLiteral("QVTEAM0042"));
        const QDateTime used(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        // The result decides whether the last-used date is compared below, so the test also passes
        // where the attribute cannot be stored.
        const bool hasXattr = MacTree::setLastUsed(a, used);

        const auto record = InstalledApp::fromBundle(a);
        QVERIFY(record);
        QCOMPARE(record->url, a);
        QCOMPARE(record->name, QStringLiteral("Example Editor"));
        QCOMPARE(record->bundleID, QStringLiteral("com.example.editor"));
        QCOMPARE(record->version, QStringLiteral("2.1"));
        QCOMPARE(record->buildVersion, QStringLiteral("210"));
        QCOMPARE(record->executableName, QStringLiteral("Example Editor"));
        QCOMPARE(record->teamID, QStringLiteral("QVTEAM0042"));
        QCOMPARE(record->source, InstalledApp::Source::other);
        if (hasXattr)
            QCOMPARE(record->lastUsed, used);
        // A size that was not measured is nullopt, which is different from a size of 0.
        QCOMPARE(record->size, std::nullopt);
    }

    void names_data()
    {
        QTest::addColumn<QString>("info");     // CFBundleDisplayName in Info.plist, "-" for none
        QTest::addColumn<QByteArray>("strings"); // de.lproj/InfoPlist.strings, UTF-8 source
        QTest::addColumn<bool>("utf16");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file name") << "-" << QByteArray() << false << "Tool Maker";
        QTest::newRow("display name") << "Werkzeug" << QByteArray() << false << "Werkzeug";
        // The localized text must beat "Tool" from Info.plist, even though it starts with a
        // comment and is stored as UTF-16.
        QTest::newRow("localized wins") << "Tool" << QByteArray("/* c */\n\"CFBundleDisplayName\" = \"Wérkzeug\";\n")
                                        << true << "Wérkzeug";
        QTest::newRow("localized utf-8 with escapes") << "-" << QByteArray("CFBundleDisplayName = \"A \\\"B\\\"\";")
                                                      << false << "A \"B\"";
        QTest::newRow("broken strings ignored") << "Tool" << QByteArray("\"CFBundleDisplayName\" = ") << false << "Tool";
        // An empty name counts as present: the result is "" and not the file name. That is why "-"
        // and not "" marks a missing key.
        QTest::newRow("empty display name stays") << "" << QByteArray() << false << "";
    }

    void names()
    {
        QFETCH(QString, info);
        QFETCH(QByteArray, strings);
        QFETCH(bool, utf16);
        QFETCH(QString, expected);
        QMap<QString, QString> extra;
        if (info != QLatin1String("-"))
            extra.insert(QStringLiteral("CFBundleDisplayName"), info);
        // The file name holds ".app" twice. Row "file name" expects both to go: "Tool.app
        // Maker.app" becomes "Tool Maker".
        const QString a = app(QStringLiteral("Tool.app Maker.app"), QStringLiteral("com.example.tool"), extra);
        if (!strings.isEmpty()) {
            QByteArray bytes = strings;
            if (utf16) {
                // The byte-order mark is what tells the reader that these bytes are UTF-16 and not
                // UTF-8.
                QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
                bytes = encoder.encode(QString::fromUtf8(strings));
            }
            // writeFile() is given paths that start at /Applications, so the path returned by
            // app() goes through macPath() first.
            m_tree->writeFile(Paths::macPath(a) + QStringLiteral("/Contents/Resources/de.lproj/InfoPlist.strings"),
                              bytes);
        }
        QCOMPARE(InstalledApp::fromBundle(a)->name, expected);
    }

    void badBundles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasRecord");
        QTest::newRow("empty identifier") << "emptyID" << false;
        QTest::newRow("folder without bundle") << "plainFolder" << false;
        // Opening a FIFO for reading normally blocks until a writer comes, so a reader that does
        // not look at the file type first would hang here instead of failing.
        QTest::newRow("FIFO Info.plist") << "fifoInfo" << false;
        QTest::newRow("FIFO executable") << "fifoExe" << true;
        QTest::newRow("cut-short executable") << "cutExe" << true;
        QTest::newRow("build number only") << "buildOnly" << true;
    }

    void badBundles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hasRecord);
        QString a;
        if (kind == QLatin1String("emptyID")) {
            a = app(QStringLiteral("X.app"), QString());
        } else if (kind == QLatin1String("plainFolder")) {
            a = m_tree->mkdir(QStringLiteral("/Applications/X.app"));
        } else if (kind == QLatin1String("fifoInfo")) {
            a = m_tree->mkdir(QStringLiteral("/Applications/X.app/Contents"));
            QVERIFY(::mkfifo(QFile::encodeName(a + QStringLiteral("/Info.plist")).constData(), 0644) == 0);
            // Until here the variable named the Contents folder, where the FIFO had to go;
            // fromBundle() needs the bundle itself.
            a = m_tree->path(QStringLiteral("/Applications/X.app"));
        } else {
            a = app(QStringLiteral("X.app"), QStringLiteral("com.example.x"));
            const QString exe = m_tree->signApp(a, QStringLiteral("TEAM"));
            if (kind == QLatin1String("fifoExe")) {
                // mkfifo() fails when the name is taken, so the signed executable has to go first.
                QFile::remove(exe);
                QVERIFY(::mkfifo(QFile::encodeName(exe).constData(), 0755) == 0);
            } else if (kind == QLatin1String("cutExe")) {
                QFile f(exe);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // Losing ten bytes at the end is enough to lose the team, while the rest of the
                // record must survive.
                f.resize(f.size() - 10);
            } else {
                // This Info.plist has neither a short version nor an executable name. The version
                // falls back to the build number 77, and no team is found although the signed file
                // still lies in the bundle.
                m_tree->writeFile(Paths::macPath(a) + QStringLiteral("/Contents/Info.plist"),
                                  xmlPlist({{"CFBundleIdentifier", "com.example.x"}, {"CFBundleVersion", "77"}}));
            }
        }
        const auto record = InstalledApp::fromBundle(a);
        QCOMPARE(record.has_value(), hasRecord);
        if (record) {
            QCOMPARE(record->teamID, std::nullopt);
            if (kind == QLatin1String("buildOnly"))
                QCOMPARE(record->version, QStringLiteral("77"));
        }
    }

    // An Info.plist that would cost gigabytes or minutes to read whole is
    // refused: that bundle gives no application, the one beside it still does.
    void hostileInfoPlists_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : HostilePlists::names())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void hostileInfoPlists()
    {
        QFETCH(QString, kind);
        const QString good = app(QStringLiteral("Gut.app"), QStringLiteral("com.example.gut"));
        const QString bad = app(QStringLiteral("Böse Ä.app"), QStringLiteral("com.example.x"));
        // The bundle is complete apart from this file, so a refusal can only come from the
        // replaced Info.plist.
        m_tree->writeFile(Paths::macPath(bad) + QStringLiteral("/Contents/Info.plist"),
                          HostilePlists::make(kind, kind.startsWith(u"binary") ? 40'000 : 64'000));
        QCOMPARE(InstalledApp::fromBundle(bad), std::nullopt);
        const auto record = InstalledApp::fromBundle(good);
        QVERIFY(record);
        QCOMPARE(record->bundleID, QStringLiteral("com.example.gut"));
    }

    void teamFromSignatureVariants()
    {
        // A signature with an empty team counts as having none: the result is nullopt, not an
        // empty string.
        QCOMPARE(CodeSignature::teamIdentifier(MacTree::signedExecutable("a.b", "")), std::nullopt);
        QCOMPARE(CodeSignature::teamIdentifier(MacTree::signedExecutable("a.b", "T1")), QStringLiteral("T1"));
        QCOMPARE(CodeSignature::teamIdentifier(QByteArray("#!/bin/sh\n")), std::nullopt);
        // Every shorter prefix of a signed file gives no team and never reads past its end.
        const QByteArray whole = MacTree::signedExecutable("com.example.cut", "TEAMCUT");
        // The loop stops one byte short of the full length, the first length at which a team may
        // be found.
        for (int n = 0; n < whole.size(); ++n)
            QVERIFY(!CodeSignature::teamIdentifier(whole.left(n)));
    }

    void sources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("extra"); // "receipt", "cask:<token>"
        QTest::addColumn<InstalledApp::Source>("expected");
        using S = InstalledApp::Source;
        QTest::newRow("store receipt beats apple") << "/Applications/Pages.app" << "com.apple.iWork.Pages" << "receipt" << S::appStore;
        // The identifier suffix is compared without regard to case, unlike the folder name: two
        // rows below, "setapp" in lower case does not count.
        QTest::newRow("setapp suffix any case") << "/Applications/Tool.app" << "com.x.Tool-SetApp" << "" << S::setapp;
        QTest::newRow("setapp folder") << "/Applications/Setapp/Tool.app" << "com.x.tool" << "" << S::setapp;
        QTest::newRow("lower-case setapp folder") << "/Applications/setapp/Tool.app" << "com.x.tool" << "" << S::other;
        QTest::newRow("apple any case") << "/Applications/Notes.app" << "COM.Apple.notes" << "" << S::apple;
        // The token is derived from the file name, in lower case and with hyphens for spaces:
        // "Example Code Editor.app" gives example-code-editor.
        QTest::newRow("cask by file name") << "/Applications/Example Code Editor.app" << "com.x.ed" << "cask:example-code-editor" << S::homebrew;
        // Dots in the name are dropped for the comparison, so "Foo.Bar.app" matches the token
        // foobar.
        QTest::newRow("cask without dots") << "/Applications/Foo.Bar.app" << "com.x.fb" << "cask:foobar" << S::homebrew;
        QTest::newRow("other") << "/Applications/Foo.app" << "com.x.foo" << "cask:bar" << S::other;
    }

    void sources()
    {
        QFETCH(QString, path);
        QFETCH(QString, bundleID);
        QFETCH(QString, extra);
        QFETCH(InstalledApp::Source, expected);
        const QString a = m_tree->makeApp(path, bundleID, QStringLiteral("1"));
        if (extra == QLatin1String("receipt"))
            m_tree->writeFile(path + QStringLiteral("/Contents/_MASReceipt/receipt"), "r");
        // The folder must exist before the first lookup, since the list is then cached. mid(5)
        // cuts off the five characters of "cask:" and leaves the token.
        if (extra.startsWith(QLatin1String("cask:")))
            m_tree->mkdir(QStringLiteral("/opt/homebrew/Caskroom/") + extra.mid(5));
        QCOMPARE(InstalledApp::detectSource(a, bundleID), expected);
        // The second check takes the identifier from the bundle, so it also covers the way from
        // Info.plist to the source.
        QCOMPARE(InstalledApp::fromBundle(a)->source, expected);
    }

    void caskListKeptOneMinute()
    {
        ManualClock clock;
        HomebrewCasks::setClockForTesting(&clock);
        m_tree->mkdir(QStringLiteral("/usr/local/Caskroom/First"));
        // The folder "First" is reported as "first", because tokens are kept in lower case.
        QCOMPARE(HomebrewCasks::installedTokens(), QSet<QString>{"first"});
        m_tree->mkdir(QStringLiteral("/opt/homebrew/Caskroom/second"));
        // At 59.9 seconds the cached list still holds, so the new folder is not seen. The next 0.1
        // makes it exactly 60, and the list is read again, now with both Caskroom folders.
        clock.advanceSeconds(59.9);
        QCOMPARE(HomebrewCasks::installedTokens(), QSet<QString>{"first"});
        clock.advanceSeconds(0.1);
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        QCOMPARE(HomebrewCasks::installedTokens(), (QSet<QString>{"first", "second"}));
    }

    void vendorPieces_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("name");
        // Two pieces are too few for a vendor: a prefix takes at least three, and consists of the
        // first two. The case of the letters is kept.
        QTest::newRow("two pieces") << "com.example" << "-" << "-";
        QTest::newRow("three") << "com.Example.app" << "com.Example" << "Example";
        QTest::newRow("four") << "a.b.c.d" << "a.b" << "b";
        QTest::newRow("empty pieces dropped") << "com..example..app" << "com.example" << "example";
    }

    void vendorPieces()
    {
        QFETCH(QString, bundleID);
        QFETCH(QString, prefix);
        QFETCH(QString, name);
        InstalledApp a;
        a.bundleID = bundleID;
        // "-" stands in for nullopt, so a missing prefix and an empty one would not compare equal.
        QCOMPARE(a.vendorPrefix().value_or("-"), prefix);
        QCOMPARE(a.vendorName().value_or("-"), name);
    }

    void equalityCoversSize()
    {
        InstalledApp a;
        a.url = QStringLiteral("/x.app");
        InstalledApp b = a;
        b.size = 10;
        QVERIFY(!(a == b));
        QCOMPARE(a.url, b.url);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestInstalledApp)
#include "tst_installedapp.moc"
