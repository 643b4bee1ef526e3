/*
 * Checks what the app reports about itself and its surroundings: version texts, locale and
 * language choice, handbook page, about panel, and the probes for full disk access and the Trash.
 * Most tests feed in a made-up value through a ForTesting hook or a temporary MacTree, call the
 * static functions and compare the results. The hooks are process-wide state, so cleanup() clears
 * them between tests. Two tests need a user without root's rights: they start this same program
 * again through setpriv, run probeChild() in it and read the markers it prints.
 */
#include "AppInfo.h"
#include "AppLanguage.h"
#include "Defaults.h"
#include "FullDiskAccess.h"
#include "MacTree.h"
#include "Paths.h"
#include "ProcessHandbook.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestAppIdentity : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after every data row, also when a check
    // failed, so an override cannot leak into the next test.
    void cleanup()
    {
        // Clears the override with nullopt because an empty map would still be a dictionary, one
        // without keys, which the "empty" row of versionTexts uses as real input.
        AppInfo::setInfoDictionaryForTesting(std::nullopt);
        AppInfo::setBundlePathForTesting({});
        AppInfo::setResourcesPathForTesting({});
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        FullDiskAccess::setOpenCheckForTesting({});
    }

    void versionTexts_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("full");
        QTest::newRow("both") << QVariantMap{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}}
                              << "2.1" << "57" << "2.1 (Build 57)";
        QTest::newRow("no build") << QVariantMap{{"CFBundleShortVersionString", "2.1"}} << "2.1"
                                  << "–" << "2.1 (Build –)";
        // A value that is not a string counts as missing: the number 2 and the boolean true both
        // become a dash rather than "2" and "true".
        QTest::newRow("not texts") << QVariantMap{{"CFBundleShortVersionString", 2}, {"CFBundleVersion", true}}
                                   << "–" << "–" << "– (Build –)";
        QTest::newRow("empty") << QVariantMap{} << "–" << "–" << "– (Build –)";
    }
    // The full text is built from the two parts, so a missing build still leaves its frame:
    // version 2.1 alone gives "2.1 (Build –)".
    void versionTexts()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, full);
        AppInfo::setInfoDictionaryForTesting(info);
        QCOMPARE(AppInfo::version(), version);
        QCOMPARE(AppInfo::build(), build);
        QCOMPARE(AppInfo::fullVersion(), full);
    }

    // Sets no dictionary override, so version and build have to come from the bundle that
    // makeApp() wrote. The resources path follows from the same bundle path.
    void bundleInformationIsRead()
    {
        MacTree tree;
        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "3.0.1", "88");
        AppInfo::setBundlePathForTesting(app);
        QCOMPARE(AppInfo::version(), QStringLiteral("3.0.1"));
        QCOMPARE(AppInfo::build(), QStringLiteral("88"));
        QCOMPARE(AppInfo::resourcesPath(), app + "/Contents/Resources");
    }

    // The current locale is kept when its language matches the code, so "de" on de_AT stays de_AT.
    // Otherwise the language's default region is used: "en" on de_DE gives en_CA, "de" on fr_FR
    // gives de_DE.
    void languageLocale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en on de_DE") << "en" << "de_DE" << "en_CA";
        QTest::newRow("en on en_US") << "en" << "en_US" << "en_US";
        QTest::newRow("de on de_AT") << "de" << "de_AT" << "de_AT";
        QTest::newRow("de on fr_FR") << "de" << "fr_FR" << "de_DE";
    }
    void languageLocale()
    {
        QFETCH(QString, code);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QCOMPARE(AppInfo::languageLocale(code, QLocale(current)).name(), expected);
    }

    // A system without a language (C) takes the interface language's
    // formats: German month names beside German texts. A real region stays.
    void formatsFollowTheTextsWithoutALanguage_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("october");
        QTest::newRow("C, German texts") << "C" << "de" << "de_DE" << "Okt.";
        QTest::newRow("C, English texts") << "C" << "en" << "en_CA" << "Oct";
        // The texts are German here, but the system has a language of its own, so its formats win
        // and the month stays "Oct".
        QTest::newRow("en_US, German texts") << "en_US" << "de" << "en_US" << "Oct";
        QTest::newRow("de_AT, English texts") << "de_AT" << "en" << "de_AT" << "Okt.";
    }
    void formatsFollowTheTextsWithoutALanguage()
    {
        QFETCH(QString, system);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QFETCH(QString, october);
        const QLocale formats = InterfaceLanguage::formatLocale(QLocale(system), code);
        QCOMPARE(formats.name(), expected);
        // The locale name alone would not show that the formats changed; the short name of October
        // differs between the two languages, "Okt." against "Oct".
        QCOMPARE(formats.monthName(10, QLocale::ShortFormat), october);
    }

    // The list is searched in order for a language the app has, ignoring region and letter case.
    // With "fr", "de-AT" the first entry is passed over and the second gives "de"; "EN_gb" gives
    // "en". An empty list or one without a match falls back to "de".
    void preferredLocalization_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english first") << QStringList{"en-US", "de"} << "en";
        QTest::newRow("unavailable first") << QStringList{"fr", "de-AT"} << "de";
        QTest::newRow("none available") << QStringList{"fr", "it"} << "de";
        QTest::newRow("empty") << QStringList{} << "de";
        QTest::newRow("odd spelling") << QStringList{"EN_gb"} << "en";
    }
    void preferredLocalization()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        QCOMPARE(AppInfo::preferredLocalization(preferred), expected);
    }

    // The first languageCode() call after a reset takes the stored choice and holds on to it. A
    // later choose() changes what is stored, but the running program keeps its language until the
    // next start.
    void languageFollowsTheStoredChoiceAtStart()
    {
        MacTree tree;
        tree.activate();
        InterfaceLanguage::choose(AppLanguage::en);
        AppInfo::setLanguageCodeForTesting(std::nullopt);  // a fresh start
        QCOMPARE(AppInfo::languageCode(), QStringLiteral("en"));
        InterfaceLanguage::choose(AppLanguage::de);
        QCOMPARE(AppInfo::languageCode(), QStringLiteral("en"));  // fixed for this run
        // Dropping the held code stands in for a restart, so the next call reads the stored choice
        // again and now finds "de".
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        QCOMPARE(AppInfo::languageCode(), QStringLiteral("de"));
    }

    // German looks for the German page alone. Any other language tried here, such as "fr", looks
    // for the English page, and for "en" the German page steps in when the English one is missing.
    void handbookPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("expected");  // empty = none
        const QStringList both{"Prozess-Handbuch-de.html", "Prozess-Handbuch-en.html"};
        QTest::newRow("de") << "de" << both << "Prozess-Handbuch-de.html";
        QTest::newRow("en") << "en" << both << "Prozess-Handbuch-en.html";
        QTest::newRow("fr looks for english") << "fr" << both << "Prozess-Handbuch-en.html";
        QTest::newRow("english missing") << "en" << QStringList{"Prozess-Handbuch-de.html"}
                                         << "Prozess-Handbuch-de.html";
        // The fallback works in one direction: German does not fall back to the English page, so
        // there is no URL.
        QTest::newRow("german missing for de") << "de" << QStringList{"Prozess-Handbuch-en.html"} << "";
        QTest::newRow("none") << "en" << QStringList{} << "";
    }
    void handbookPage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, pages);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The pages stay empty because the choice depends on which files exist, not on their
        // content.
        for (const QString &p : pages) {
            QFile f(dir.filePath(p));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        AppInfo::setLanguageCodeForTesting(language);
        AppInfo::setResourcesPathForTesting(dir.path());
        const auto url = ProcessHandbook::url();
        if (expected.isEmpty())
            QCOMPARE(url, std::nullopt);
        else
            QCOMPARE(url, std::optional(QUrl::fromLocalFile(dir.filePath(expected))));
    }

    // The credits are a flat list of text runs, addressed here by position. Adding or removing a
    // run shifts every index after it, so the count of 13 and the indexes below have to change
    // together.
    void aboutPanelContent()
    {
        AppInfo::setInfoDictionaryForTesting(QVariantMap{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}});
        const AppInfo::AboutContent c = AppInfo::aboutContent();
        QCOMPARE(c.applicationName, QStringLiteral("Quorvel"));
        // The short version and the build go into separate fields, so the expected texts are "2.1"
        // and "Build 57", not the combined full version.
        QCOMPARE(c.applicationVersion, QStringLiteral("2.1"));
        QCOMPARE(c.version, QStringLiteral("Build 57"));
        QCOMPARE(c.credits.size(), 13);
        QCOMPARE(c.credits[0].text, QStringLiteral("Entwickelt von "));
        QVERIFY(c.credits[1].bold);
        QCOMPARE(c.credits[4].text, QStringLiteral("  ·  "));
        QCOMPARE(c.credits[5].link, AppInfo::imprintURL());
        QCOMPARE(c.credits[7].link, AppInfo::privacyURL());
        QCOMPARE(c.credits[9].link, AppInfo::termsURL());
        QCOMPARE(c.credits[3].link, AppInfo::websiteURL());
        // The last three runs, 10 to 12, form the small print: size 10 in the secondary colour,
        // with the font notice at the end.
        for (int i = 10; i < 13; ++i) {
            QCOMPARE(c.credits[i].pointSize, 10);
            QVERIFY(c.credits[i].secondary);
        }
        QVERIFY(c.credits[12].text.startsWith("\n\nSchrift: "));
        QCOMPARE(AppInfo::privacyURL().path(), QStringLiteral("/apps/legal/quorvel-datenschutz"));
        QCOMPARE(AppInfo::imprintURL().path(), QStringLiteral("/impressum.html"));
        // The HTML is made from the same runs, and a run with a link becomes an anchor around its
        // text.
        const QString html = c.creditsHtml();
        QVERIFY(html.contains(QStringLiteral("<a href=\"%1\">Impressum</a>").arg(AppInfo::imprintURL().toString())));
    }

    // Access is judged by whether the probe file can be opened. It is missing at first, so access
    // counts as not granted, and writing it into the tree is enough to turn the answer around.
    void fullDiskAccessProbe()
    {
        MacTree tree;
        tree.activate();
        QCOMPARE(FullDiskAccess::probeFile(), tree.path("/Library/Application Support/com.apple.TCC/TCC.db"));
        QVERIFY(!FullDiskAccess::isGranted());  // missing
        // Without access, the call returns the protected folders of the user's Library that it
        // went through, in this order.
        QCOMPARE(FullDiskAccess::ensureListed(),
                 (QStringList{tree.userPath("Library/Safari"), tree.userPath("Library/Mail"),
                              tree.userPath("Library/Messages")}));
        tree.writeFile("/Library/Application Support/com.apple.TCC/TCC.db", "SQLite format 3");
        QVERIFY(FullDiskAccess::isGranted());
        QVERIFY(FullDiskAccess::ensureListed().isEmpty());  // granted: nothing touched

        // The file is still there and readable, so the false result shows that the hook replaces
        // the real open attempt.
        FullDiskAccess::setOpenCheckForTesting([](const QString &) { return false; });
        QVERIFY(!FullDiskAccess::isGranted());
    }

    void fullDiskAccessAsAnotherUser_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("granted");
        QTest::newRow("protected") << 0000 << false;
        QTest::newRow("readable") << 0644 << true;
    }
    // Root may read a file whatever its mode, so the "protected" row would mean nothing in this
    // process. The probe therefore runs in a child under uid 65534, and switching to that user
    // needs root in turn.
    void fullDiskAccessAsAnotherUser()
    {
        QFETCH(int, mode);
        QFETCH(bool, granted);
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (::geteuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to run the probe as another user");
        const QString self = QCoreApplication::applicationFilePath();
        // Runs "test -x" as the other user first. If the program lies in a folder closed to uid
        // 65534, the child could not start, and the test skips instead of failing.
        if (QProcess::execute(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "test", "-x", self}) != 0)
            QSKIP("the test program is not reachable for uid 65534");
        MacTree tree;
        const QString probe = tree.writeFile("/Library/Application Support/com.apple.TCC/TCC.db", "SQLite format 3");
        // Let the other user walk down to the probe file.
        for (QString dir = QFileInfo(probe).absolutePath(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath();
             dir = QFileInfo(dir).absolutePath())
            QFile::setPermissions(dir, QFile::Permissions(0x7755));
        // Qt's flags use one hex digit each for owner, user, group and others, so 0x6644 becomes
        // 0644 on disk. The row's mode merely selects between this value and no permissions at
        // all.
        QVERIFY(QFile::setPermissions(probe, QFile::Permissions(mode == 0 ? 0 : 0x6644)));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child builds no MacTree of its own, so the root and the home of this tree reach it
        // through the environment.
        env.insert("QUORVEL_ROOT", tree.root());
        env.insert("HOME", tree.home());
        env.insert("QUORVEL_PROBE_CHILD", "1");
        child.setProcessEnvironment(env);
        // The trailing argument is a test function name, which makes Qt Test run that function
        // alone. Clearing the groups matters because root's extra groups could otherwise still
        // grant access.
        child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", self, "probeChild"});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // The marker is looked for in both rows, also for a refusal. A child that skipped or
        // crashed prints neither "PROBE:0" nor "PROBE:1" and so fails the test, with its output
        // shown.
        QVERIFY2(out.contains(granted ? "PROBE:1" : "PROBE:0"), qPrintable(out));
    }

    // The Trash as a user who may or may not read it: only an unreadable one
    // is withheld; a missing one withholds nothing.
    void trashReadableAsAnotherUser_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode"); // -1: no such folder
        QTest::addColumn<bool>("trash");  // trashReadable()
        QTest::addColumn<bool>("places"); // protectedPlacesReadable()
        QTest::newRow("unreadable Trash") << ".Trash" << 0000 << false << false;
        QTest::newRow("readable Trash") << ".Trash" << 0755 << true << true;
        QTest::newRow("missing Trash") << ".Trash" << -1 << true << true;
        // The two answers differ here: trashReadable() looks at the Trash alone, while
        // protectedPlacesReadable() also covers the container folders, so a closed Containers
        // folder affects just the second.
        QTest::newRow("unreadable Containers") << "Library/Containers" << 0000 << true << false;
        QTest::newRow("readable Group Containers") << "Library/Group Containers" << 0755 << true << true;
    }
    void trashReadableAsAnotherUser()
    {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(bool, trash);
        QFETCH(bool, places);
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (::geteuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to read the Trash as another user");
        const QString self = QCoreApplication::applicationFilePath();
        if (QProcess::execute(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "test", "-x", self}) != 0)
            QSKIP("the test program is not reachable for uid 65534");
        MacTree tree;
        const QString place = tree.userPath(folder);
        // Opens the folders from the home upwards, stopping before the temp folder itself, so that
        // the other user can walk down and the folder under test is the one place that may stop
        // it.
        for (QString dir = tree.home(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath();
             dir = QFileInfo(dir).absolutePath())
            QFile::setPermissions(dir, QFile::Permissions(0x7755));
        // Library lies below the home, where the upward walk does not pass, so it needs its own
        // step.
        if (QFileInfo::exists(tree.userPath(QStringLiteral("Library"))))
            QFile::setPermissions(tree.userPath(QStringLiteral("Library")), QFile::Permissions(0x7755));
        if (mode >= 0) {
            // writeFile() takes a macOS path, while userPath() above gave the real place inside
            // the tree. Both have to name the same folder.
            tree.writeFile(QStringLiteral("/Users/tester/") + folder + QStringLiteral("/alt.txt"), "x");
            // Writing the file may have just created the parent, after the loop above ran, so it
            // is opened again. For "Library/Containers" that parent is Library.
            QFile::setPermissions(QFileInfo(place).absolutePath(), QFile::Permissions(0x7755));
            // With root as owner and group, uid 65534 is judged by the bits for others: 0755 lets
            // it read and enter, 0000 gives it nothing.
            QVERIFY(::chown(QFile::encodeName(place).constData(), 0, 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(place).constData(), mode_t(mode)) == 0);
        } else {
            // The tree may already contain the folder, so it is removed to make the "missing" row
            // true in either case.
            QDir(place).removeRecursively();
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_ROOT", tree.root());
        env.insert("HOME", tree.home());
        env.insert("QUORVEL_PROBE_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", self, "probeChild"});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(out.contains(trash ? "TRASH:1" : "TRASH:0"), qPrintable(out));
        QVERIFY2(out.contains(places ? "PLACES:1" : "PLACES:0"), qPrintable(out));
    }

    // Runs only inside the child of fullDiskAccessAsAnotherUser.
    void probeChild()
    {
        // An ordinary run leaves the variable unset and skips here. Both tests that start a child
        // set it, and they read just the markers they need: PROBE in one, TRASH and PLACES in the
        // other.
        if (qEnvironmentVariableIsEmpty("QUORVEL_PROBE_CHILD"))
            QSKIP("runs as the child of fullDiskAccessAsAnotherUser");
        qInfo("PROBE:%d uid=%d", FullDiskAccess::isGranted() ? 1 : 0, int(::getuid()));
        qInfo("TRASH:%d", FullDiskAccess::trashReadable() ? 1 : 0);
        qInfo("PLACES:%d", FullDiskAccess::protectedPlacesReadable() ? 1 : 0);
    }

    // openSettings() tries the current address first and the legacy one if the workspace refuses.
    // The refusing workspace therefore records two addresses, the accepting one stops after the
    // first.
    void fullDiskAccessSettingsAndReveal()
    {
        MacTree tree;
        tree.activate();
        FullDiskAccess::setOpenCheckForTesting([](const QString &) { return false; });
        RecordingWorkspace refusing;
        refusing.accepts = [](const QUrl &) { return false; };
        FullDiskAccess::openSettings(refusing);
        QCOMPARE(refusing.opened().size(), 2);
        QCOMPARE(refusing.opened()[0].toString(), FullDiskAccess::settingsAddress());
        QCOMPARE(refusing.opened()[1].toString(), FullDiskAccess::legacySettingsAddress());
        QCOMPARE(FullDiskAccess::settingsAddress(),
                 QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"));

        RecordingWorkspace accepting;
        Workspace::setCurrent(&accepting);
        // Without an argument the call goes to the workspace set as current, which is why
        // accepting was installed just before.
        FullDiskAccess::openSettings();
        QCOMPARE(accepting.opened().size(), 1);

        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        AppInfo::setBundlePathForTesting(app);
        FullDiskAccess::revealApp();
        // One reveal request holding one path is expected, hence the list within a list.
        QCOMPARE(accepting.revealed(), (QList<QStringList>{{app}}));
        // accepting is a local object, so the current workspace must no longer point to it once
        // this function returns.
        Workspace::setCurrent(nullptr);
    }
};

// Needs no display: this main creates a plain QCoreApplication, which also lets the child run
// under a user without a desktop session.
QTEST_GUILESS_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
