/*
 * Checks which reason UpdateSafety::problem gives for an app bundle, and how an install step
 * reports its progress. Each table row names a setup, from which the test builds a fresh tree,
 * damages the app or fakes codesign, and compares the whole German message; an empty reason stands
 * for no problem. The tree has to be activated before its paths are used. The faked codesign also
 * records its calls, which shows whether the signature was checked at all and with which
 * arguments.
 */
#include "InstallStep.h"
#include "SystemInfo.h"
#include "UpdateSafety.h"
#include "fixtures/MacTree.h"

#include <QFile>
#include <QtTest>

namespace {

using UpdateInstaller::Step;

namespace {
const QString kIDPostinstall = QStringLiteral("com.example.X");
const QString kApp = QStringLiteral("/Applications/X.app");
}

class TestPostInstall : public QObject
{
    Q_OBJECT

private slots:
    // Rows follow the order in which the check tests; each breaks one more thing
    // than it must, so a reordered check reports the wrong reason.
    void problemTable_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("appleSilicon");
        QTest::addColumn<bool>("checkSignature");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing there") << "none" << true << true << "die App fehlt";
        QTest::newRow("empty folder") << "empty" << true << true << "die App ist unvollständig";
        // com.example.x against com.example.X: identifiers are compared with their case.
        QTest::newRow("identifier differs in case") << "otherCase" << true << true << "an ihrer Stelle liegt eine andere App";
        QTest::newRow("no execute bit") << "noExec" << true << true << "die Programmdatei fehlt";
        QTest::newRow("no executable key") << "noExecKey" << true << true << "die Programmdatei fehlt";
        QTest::newRow("script, no Mach-O") << "script" << true << true << "die Programmdatei ist beschädigt";
        // The processor is passed in as an argument, so this row gives the same result on any
        // machine.
        QTest::newRow("arm64 on Intel") << "macho" << false << true << "die Programmdatei läuft nicht auf diesem Mac (Intel-Prozessor)";
        QTest::newRow("newer macOS") << "newerOS" << true << true << "sie braucht macOS 99.1 oder neuer";
        QTest::newRow("bad signature") << "badSignature" << true << true
                                       << "die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert";
        // A codesign that cannot be run counts as a bad signature, not as a pass.
        QTest::newRow("codesign missing") << "noCodesign" << true << true
                                          << "die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert";
        // codesign exits with 1 here just as for a bad signature; only its message tells the two
        // apart.
        QTest::newRow("unsigned passes") << "unsigned" << true << true << QString();
        QTest::newRow("signature not checked") << "badSignature" << true << false << QString();
        QTest::newRow("sound") << "macho" << true << true << QString();
    }
    void problemTable()
    {
        QFETCH(QString, setup);
        QFETCH(bool, appleSilicon);
        QFETCH(bool, checkSignature);
        QFETCH(QString, reason);
        MacTree tree;
        tree.activate();
        const QString app = tree.path(kApp);
        QMap<QString, QString> extra;
        // The blanks must be trimmed: the expected message says "99.1".
        if (setup == "newerOS")
            extra.insert("LSMinimumSystemVersion", " 99.1 ");
        if (setup != "none" && setup != "empty") {
            tree.makeApp(kApp, setup == "otherCase" ? "com.example.x" : kIDPostinstall, "2.0", "1", extra);
            // The only difference between "script" and the sound setup is this call, so the Mach-O
            // executable comes from signApp.
            if (setup != "script")
                tree.signApp(app, "TEAM123456");
        }
        if (setup == "empty")
            tree.mkdir(kApp);
        if (setup == "noExec")
            QFile::setPermissions(app + "/Contents/MacOS/X", QFile::ReadOwner | QFile::WriteOwner);
        // Replaces the whole Info.plist with one that holds just the identifier, so the identifier
        // check passes and the missing executable key is what gets reported.
        if (setup == "noExecKey")
            tree.writeFile(kApp + "/Contents/Info.plist", xmlPlist({{"CFBundleIdentifier", kIDPostinstall}}));
        // With "noCodesign" no branch applies, and the tree stays without the tool.
        if (setup == "badSignature")
            tree.fakeTool("/usr/bin/codesign", {}, 1, "X.app: a sealed resource is missing or invalid\n");
        else if (setup == "unsigned")
            tree.fakeTool("/usr/bin/codesign", {}, 1, "X.app: code object is not signed at all\n");
        else if (setup != "noCodesign")
            tree.fakeTool("/usr/bin/codesign");

        const std::optional<QString> problem = UpdateSafety::problem(app, kIDPostinstall, checkSignature, appleSilicon);
        // No problem becomes an empty string, which matches the rows with an empty reason.
        QCOMPARE(problem.value_or(QString()), reason);
        // Leaving the signature out means not starting codesign, not merely ignoring its answer.
        if (setup == "badSignature" && !checkSignature)
            QVERIFY(tree.calls("/usr/bin/codesign").isEmpty());
        // Asked only of rows that pass, since an earlier fault may end the check before codesign.
        // Without any call value(0) is an empty list, so this fails then too.
        if (checkSignature && reason.isEmpty())
            QCOMPARE(tree.calls("/usr/bin/codesign").value(0), (QStringList{"--verify", "--deep", "--strict", app}));
    }

    void minimumEqualToRunningPasses()
    {
        MacTree tree;
        tree.activate();
        const QString running = SystemInfo::macOSVersion().description();
        // If the Mac runs 14.5, the app asks for 14.5.0. That is the same version and must not
        // count as newer, though the texts differ.
        tree.makeApp(kApp, kIDPostinstall, "2.0", "1", {{"LSMinimumSystemVersion", running + ".0"}});
        tree.signApp(tree.path(kApp), {});
        QCOMPARE(UpdateSafety::problem(tree.path(kApp), kIDPostinstall, false, true), std::nullopt);
    }

    void stepFractions()
    {
        // The download fills the first three quarters of the bar: 500 of 1000 is 0.5, times 0.75
        // gives 0.375.
        QCOMPARE(Step::downloading(500, 1000).fraction(), std::optional<double>(0.375));
        // More bytes than announced stop at 0.75 instead of running on to 1.5.
        QCOMPARE(Step::downloading(2000, 1000).fraction(), std::optional<double>(0.75));
        QCOMPARE(Step::downloading(5, std::nullopt).fraction(), std::nullopt);
        // A total of 0 is treated like an unknown one, so nothing is divided by zero.
        QCOMPARE(Step::downloading(5, 0).fraction(), std::nullopt);
        QCOMPARE(Step::of(Step::Kind::restoring).fraction(), std::nullopt);
        QVERIFY(Step::downloading(0, std::nullopt) == Step::downloading(0, std::nullopt));
        QVERIFY(Step::downloading(0, std::nullopt) != Step::downloading(0, 10));
        // The label does not depend on the byte counts, so it stays the same while a download
        // moves on.
        QCOMPARE(Step::downloading(1, 2).label(), Step::downloading(7, std::nullopt).label());
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestPostInstall)
#include "tst_postinstall.moc"
