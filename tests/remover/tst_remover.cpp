// The real remover over the real removal script, on a Mac-like tree.

#include "fixtures/BuildTree.h"
#include "fixtures/MacTree.h"
#include "helper/TreeSnapshot.h"

#include "AppInfo.h"
#include "SelfRemoval.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>

namespace {

namespace {

QString resources() { return BuildTree::bundle() + QStringLiteral("/Contents/Resources"); }
QString removerBundle() { return resources() + QStringLiteral("/Quorvel Entfernen.app"); }
QString shippedScript() { return resources() + QStringLiteral("/uninstall_quorvel.sh"); }
QString exeIn(const QString &bundle) { return bundle + QStringLiteral("/Contents/MacOS/QuorvelRemover"); }

QString uuidName() { return QStringLiteral("Quorvel-Entfernen-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// What the app hands over: remover and script in a folder of the temporary directory.
struct Handover
{
    QString folder;
    QString exe;
    QString script;
};

Handover handOver(const QString &tempDir, const QString &name, mode_t mode)
{
    Handover h;
    h.folder = tempDir + QLatin1Char('/') + name;
    if (::mkdir(QFile::encodeName(h.folder).constData(), mode) != 0
        || ::chmod(QFile::encodeName(h.folder).constData(), mode) != 0)
        return {};
    const QString bundle = h.folder + QStringLiteral("/Quorvel Entfernen.app");
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), removerBundle(), bundle}) != 0)
        return {};
    h.exe = exeIn(bundle);
    h.script = h.folder + QStringLiteral("/uninstall_quorvel.sh");
    if (!QFile::copy(shippedScript(), h.script))
        return {};
    return h;
}

// The app's traces and, beside them, what belongs to others.
struct Home
{
    QString app;
    QStringList traces;
    QStringList others;
};

Home fillHome(MacTree &tree)
{
    Home h;
    h.app = tree.makeApp(QStringLiteral("/Applications/Quorvel.app"), QStringLiteral("com.pelkam.Quorvel"),
                         QStringLiteral("1.0"));
    const QString u = QStringLiteral("/Users/tester/");
    h.traces << tree.writeFile(u + QStringLiteral(".config/autostart/com.pelkam.Quorvel.desktop"), "[Desktop Entry]\n")
             << tree.writeFile(u + QStringLiteral("Library/Preferences/com.pelkam.Quorvel.plist"), "<plist/>")
             << tree.writeFile(u + QStringLiteral("Library/Caches/com.pelkam.Quorvel/Pakete/a.pkg"), "pkg")
             << tree.writeFile(u + QStringLiteral("Library/Logs/Quorvel/Bereinigen.log"), "log")
             << tree.writeFile(u + QStringLiteral("Library/Application Support/Quorvel/Freigegeben.json"), "{}");
    h.others << tree.makeApp(QStringLiteral("/Applications/Quorvel Pro.app"), QStringLiteral("com.other"), QStringLiteral("2"))
             << tree.writeFile(u + QStringLiteral(".config/autostart/other.desktop"), "x")
             << tree.writeFile(u + QStringLiteral("Library/Preferences/com.pelkam.QuorvelX.plist"), "x")
             << tree.writeFile(u + QStringLiteral("Library/Caches/com.pelkam.Quorvel2/a"), "x")
             << tree.writeFile(u + QStringLiteral("Library/Logs/Quorvel.log"), "x")
             << tree.writeFile(u + QStringLiteral("Library/Application Support/Quorvelle/a"), "x")
             << tree.writeFile(u + QStringLiteral("Documents/keep.txt"), "keep");
    // A link inside the app's data goes as a link; what it points to stays.
    tree.symlink(tree.userPath(QStringLiteral("Documents")),
                 u + QStringLiteral("Library/Application Support/Quorvel/Dokumente"));
    return h;
}

QProcessEnvironment environmentFor(const MacTree &tree, const QString &tempDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), tree.home());
    env.insert(QStringLiteral("TMPDIR"), tempDir);
    return env;
}

} // namespace

class RemoverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFileInfo(exeIn(removerBundle())).isExecutable())
            QFAIL("the build has no remover in the bundle");
        if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
            QSKIP("zsh is not installed");
    }

    void incompleteInvocationChangesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString de = QStringLiteral("Aufruf unvollständig – nichts verändert.");
        QTest::newRow("no script") << QStringList{"--pid", "@PID", "--app", "@APP"} << de;
        QTest::newRow("no pid") << QStringList{"--script", "@SCRIPT", "--app", "@APP"} << de;
        QTest::newRow("no app") << QStringList{"--script", "@SCRIPT", "--pid", "@PID"} << de;
        QTest::newRow("app without value") << QStringList{"--script", "@SCRIPT", "--pid", "@PID", "--app"} << de;
        QTest::newRow("pid not a number") << QStringList{"--script", "@SCRIPT", "--pid", "1;2", "--app", "@APP"} << de;
        QTest::newRow("nothing, English")
            << QStringList{"--lang", "en-GB"} << QStringLiteral("Incomplete invocation. Nothing was changed.");
    }

    void incompleteInvocationChangesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        MacTree tree;
        const Home home = fillHome(tree);
        QTemporaryDir temp;
        const Handover h = handOver(temp.path(), uuidName(), 0700);
        QVERIFY(!h.exe.isEmpty());
        for (QString &a : args) {
            a.replace(QLatin1String("@SCRIPT"), h.script).replace(QLatin1String("@APP"), home.app);
            a.replace(QLatin1String("@PID"), QStringLiteral("999999"));
        }
        const TreeSnapshot before({tree.root(), temp.path()});

        QProcess remover;
        remover.setProcessEnvironment(environmentFor(tree, temp.path()));
        remover.start(h.exe, args);
        QVERIFY(remover.waitForFinished(60000));
        QVERIFY(remover.exitCode() != 0);
        QCOMPARE(QString::fromUtf8(remover.readAllStandardError()).trimmed(), message);
        QVERIFY(remover.readAllStandardOutput().isEmpty());
        const TreeSnapshot after({tree.root(), temp.path()});
        QVERIFY2(before == after, qPrintable(before.diff(after)));
    }

    // Started while the app still runs: the script waits for it, removes the
    // app's traces and nothing else, and the remover's folder goes at the end.
    void removesTheAppAndItsOwnFolder()
    {
        MacTree tree;
        const Home home = fillHome(tree);
        QTemporaryDir temp;
        const Handover h = handOver(temp.path(), uuidName(), 0700);
        QVERIFY(!h.exe.isEmpty());
        // Another hand-over folder in the same place is not the remover's.
        const Handover other = handOver(temp.path(), uuidName(), 0700);
        QVERIFY(!other.exe.isEmpty());
        const TreeSnapshot othersBefore(home.others + QStringList{other.folder});

        QProcess app; // stands for the quitting Quorvel
        app.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(app.waitForStarted());

        QProcess remover;
        remover.setProcessEnvironment(environmentFor(tree, temp.path()));
        remover.start(h.exe, {"--script", h.script, "--pid", QString::number(app.processId()), "--app", home.app,
                              "--icon", h.folder + "/AppIcon.icns", "--lang", "de"});
        QVERIFY(remover.waitForStarted());
        QByteArray status;
        QTRY_VERIFY_WITH_TIMEOUT((status += remover.readAllStandardError()).contains("1/5 Quorvel beenden"), 30000);
        // Still waiting for the app.
        QVERIFY(QFileInfo::exists(home.app));
        QCOMPARE(remover.state(), QProcess::Running);

        app.kill();
        QVERIFY(app.waitForFinished());
        QVERIFY(remover.waitForFinished(60000));
        status += remover.readAllStandardError();
        QCOMPARE(remover.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(remover.readAllStandardOutput()), QStringLiteral("ERGEBNIS ok Quorvel wurde entfernt.\n"));
        for (const char *step : {"2/5 Anmeldeobjekt entfernen", "3/5 Programm entfernen",
                                 "4/5 Einstellungen und Caches entfernen", "5/5 Protokolle und Daten entfernen"})
            QVERIFY2(status.contains(step), status.constData());

        QVERIFY(!QFileInfo::exists(home.app));
        for (const QString &trace : home.traces)
            QVERIFY2(!QFileInfo::exists(trace), qPrintable(trace));
        QVERIFY(!QFileInfo::exists(tree.userPath(QStringLiteral("Library/Application Support/Quorvel"))));
        const TreeSnapshot othersAfter(home.others + QStringList{other.folder});
        QVERIFY2(othersBefore == othersAfter, qPrintable(othersBefore.diff(othersAfter)));
        QVERIFY(!QFileInfo::exists(h.folder));
        QVERIFY(QFileInfo::exists(other.folder));
    }

    // What the script reports becomes the one result line.
    void resultLine_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ok") << QByteArray("print '@@SCHRITT 2'; print '@@SCHRITT 5'; print '@@FERTIG ok'")
                            << QStringLiteral("ERGEBNIS ok Quorvel wurde entfernt.") << QStringLiteral("5/5 ");
        QTest::newRow("partial with text")
            << QByteArray("print '@@SCHRITT 4'; print '@@FERTIG teilweise Cache blieb'")
            << QStringLiteral("ERGEBNIS teilweise Quorvel wurde nicht vollständig entfernt: Cache blieb")
            << QStringLiteral("4/5 ");
        QTest::newRow("warning but ok")
            << QByteArray("print '@@WARNUNG 3 Programm blieb'; print '@@FERTIG ok'")
            << QStringLiteral("ERGEBNIS teilweise Quorvel wurde nicht vollständig entfernt: Programm blieb")
            << QStringLiteral("Warnung: Programm blieb");
        QTest::newRow("ended without finishing") << QByteArray("print '@@SCHRITT 2'; exit 3")
            << QStringLiteral("ERGEBNIS teilweise Quorvel wurde nicht vollständig entfernt: "
                              "Das Entfernen-Skript endete ohne Abschluss (Status 3).")
            << QStringLiteral("2/5 ");
        QTest::newRow("ok but failing status") << QByteArray("print '@@FERTIG ok'; exit 1")
            << QStringLiteral("ERGEBNIS teilweise Quorvel wurde nicht vollständig entfernt: "
                              "Das Entfernen-Skript meldet: ok")
            << QString();
        QTest::newRow("malformed lines passed over")
            << QByteArray("print '@@SCHRITT 9'; print '@@SCHRITTX 2'; print '@@WARNUNG x'; print 'x @@FERTIG teilweise'; "
                          "print '@@FERTIG ok'")
            << QStringLiteral("ERGEBNIS ok Quorvel wurde entfernt.") << QString();
    }

    void resultLine()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QString, shown);
        QTemporaryDir temp;
        const Handover h = handOver(temp.path(), uuidName(), 0700);
        QVERIFY(!h.exe.isEmpty());
        QFile script(h.script);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/zsh\n" + body + "\n");
        script.close();

        QProcess remover;
        remover.start(h.exe, {"--script", h.script, "--pid", "999999", "--app", "/nowhere.app"});
        QVERIFY(remover.waitForFinished(60000));
        QCOMPARE(remover.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(remover.readAllStandardOutput()), result + QLatin1Char('\n'));
        const QString status = QString::fromUtf8(remover.readAllStandardError());
        QVERIFY2(status.contains(shown), qPrintable(status));
        if (shown.isEmpty())
            QCOMPARE(status, QStringLiteral("1/5 Quorvel beenden\n"));
    }

    // The remover deletes only a folder exactly as the app makes it.
    void foreignFolderStays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::newRow("open to others") << uuidName() << 0755;
        QTest::newRow("not a UUID") << QStringLiteral("Quorvel-Entfernen-1234") << 0700;
        QTest::newRow("lower-case UUID")
            << QStringLiteral("Quorvel-Entfernen-") + QUuid::createUuid().toString(QUuid::WithoutBraces) << 0700;
        QTest::newRow("other prefix") << QStringLiteral("Projekt-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                      << 0700;
    }

    void foreignFolderStays()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        MacTree tree;
        const Home home = fillHome(tree);
        QTemporaryDir temp;
        const Handover h = handOver(temp.path(), name, mode_t(mode));
        QVERIFY(!h.exe.isEmpty());

        QProcess remover;
        remover.setProcessEnvironment(environmentFor(tree, temp.path()));
        remover.start(h.exe, {"--script", h.script, "--pid", "999999", "--app", home.app, "--lang", "en"});
        QVERIFY(remover.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(remover.readAllStandardOutput()), QStringLiteral("ERGEBNIS ok Quorvel has been removed.\n"));
        QVERIFY(QFileInfo(h.exe).isExecutable());
        QVERIFY(QFileInfo(h.script).isFile());
    }

    // Run straight from the app's bundle the remover deletes no folder of its own.
    void bundleCopyIsNeverDeleted()
    {
        MacTree tree;
        const Home home = fillHome(tree);
        QTemporaryDir temp;
        const TreeSnapshot bundleBefore({removerBundle()});
        QProcess remover;
        remover.setProcessEnvironment(environmentFor(tree, temp.path()));
        remover.start(exeIn(removerBundle()), {"--script", shippedScript(), "--pid", "999999", "--app", home.app});
        QVERIFY(remover.waitForFinished(60000));
        QCOMPARE(remover.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(home.app));
        const TreeSnapshot bundleAfter({removerBundle()});
        QVERIFY2(bundleBefore == bundleAfter, qPrintable(bundleBefore.diff(bundleAfter)));
    }

    // Bad input reaches the script as plain arguments and changes nothing.
    void scriptRefusesBadInput_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("pid");
        QTest::newRow("not a bundle") << QStringLiteral("@HOME/Documents") << QStringLiteral("999999");
        QTest::newRow("link to the bundle") << QStringLiteral("@HOME/Link.app") << QStringLiteral("999999");
        QTest::newRow("relative") << QStringLiteral("Applications/Quorvel.app") << QStringLiteral("999999");
        QTest::newRow("missing") << QStringLiteral("@HOME/Nope.app") << QStringLiteral("999999");
        QTest::newRow("with ..") << QStringLiteral("@HOME/../tester/Link.app") << QStringLiteral("999999");
        QTest::newRow("pid with a command") << QStringLiteral("@APP") << QStringLiteral("1;touch x");
    }

    void scriptRefusesBadInput()
    {
        QFETCH(QString, app);
        QFETCH(QString, pid);
        MacTree tree;
        const Home home = fillHome(tree);
        tree.symlink(home.app, QStringLiteral("/Users/tester/Link.app"));
        app.replace(QLatin1String("@HOME"), tree.home()).replace(QLatin1String("@APP"), home.app);
        QTemporaryDir temp;
        const TreeSnapshot before({tree.root()});

        QProcess script;
        script.setProcessEnvironment(environmentFor(tree, temp.path()));
        script.start(QStringLiteral("zsh"), {shippedScript(), "--yes", "--gui", "--lang", "de", "--wait-pid", pid,
                                            "--app", app});
        QVERIFY(script.waitForFinished(60000));
        QVERIFY(script.exitCode() != 0);
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        QVERIFY2(out.startsWith(QLatin1String("@@FERTIG fehler ")) && out.contains(QStringLiteral("nichts verändert")),
                 qPrintable(out));
        const TreeSnapshot after({tree.root()});
        QVERIFY2(before == after, qPrintable(before.diff(after)));
    }

    void dryRunChangesNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("nothingFound");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Nichts gefunden.");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Nothing found.");
    }

    void dryRunChangesNothing()
    {
        QFETCH(QString, language);
        QFETCH(QString, nothingFound);
        MacTree tree;
        const Home home = fillHome(tree);
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(tree.home()));
        AppInfo::setResourcesPathForTesting(resources());
        AppInfo::setBundlePathForTesting(home.app);
        AppInfo::setLanguageCodeForTesting(language);
        const TreeSnapshot before({tree.root()});

        const QString report = SelfRemoval::preview();
        const QStringList lines = report.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("• ") + home.app);
        QVERIFY(lines.contains(QStringLiteral("• ~/Library/Preferences/com.pelkam.Quorvel.plist")));
        QVERIFY(lines.contains(QStringLiteral("• ~/Library/Application Support/Quorvel")));
        QVERIFY(lines.contains(QStringLiteral("• ~/.config/autostart/com.pelkam.Quorvel.desktop")));
        QVERIFY2(!report.contains(QLatin1String("===")) && !report.contains(QLatin1Char('(')), qPrintable(report));
        QVERIFY(!report.contains(QLatin1String("Quorvel Pro")) && !report.contains(QLatin1String("Quorvelle")));
        const TreeSnapshot after({tree.root()});
        QVERIFY2(before == after, qPrintable(before.diff(after)));

        // After a removal the preview finds nothing.
        for (const QString &trace : home.traces)
            QFile::remove(trace);
        for (const char *folder : {"Library/Caches/com.pelkam.Quorvel", "Library/Logs/Quorvel", "Library/Application Support/Quorvel"})
            QDir(tree.userPath(QLatin1String(folder))).removeRecursively();
        AppInfo::setBundlePathForTesting(tree.root() + QStringLiteral("/Applications/Gone.app"));
        QCOMPARE(SelfRemoval::preview(), nothingFound);

        AppInfo::setResourcesPathForTesting({});
        AppInfo::setBundlePathForTesting({});
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        qputenv("HOME", oldHome);
    }
};

} // namespace

QTEST_GUILESS_MAIN(RemoverTest)
#include "tst_remover.moc"
