/*
 * Checks how starting at login is kept as an autostart desktop entry: where the file lies, what
 * its Exec line holds, when it counts as enabled, and how the default is applied a single time.
 * The tests build a MacTree, activate it and point LoginItem at an executable in that tree before
 * they switch the item on or off and read the entry back. The overrides for executable and bundle
 * path are process-wide, so cleanup() clears them. The flag for the applied default lives in the
 * shared Defaults.
 */
#include "AppInfo.h"
#include "Defaults.h"
#include "LoginItemDefault.h"
#include "MacTree.h"
#include "Paths.h"
#include "Preferences.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

namespace {

// A file that cannot be opened gives the same empty text as an empty file, so callers that care
// check for existence separately.
QString readText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns what follows "Exec=" (five characters) on the first such line, with its escapes still in
// place, so that tests compare the value exactly as written.
QString execLineOf(const QString &file)
{
    for (const QString &line : readText(file).split('\n')) {
        if (line.startsWith("Exec="))
            return line.mid(5);
    }
    return {};
}

// The hint that the error texts of setEnabled() must end with; the reason for the failure stands
// before it.
const QString kTip = QStringLiteral(". Tipp: Quorvel zuerst in den Programme-Ordner legen.");

} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        LoginItem::setExecutableForTesting({});
        AppInfo::setBundlePathForTesting({});
    }

    void registerAndUnregister()
    {
        MacTree tree;
        tree.activate();
        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        const QString exe = app + "/Contents/MacOS/Quorvel";
        LoginItem::setExecutableForTesting(exe);
        const QString entry = tree.userPath(".config/autostart/com.pelkam.Quorvel.desktop");
        // The path is known before the entry exists; asking for it or for the status must not
        // create the file.
        QCOMPARE(LoginItem::entryPath(), entry);
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);

        // nullopt means success here; a failure comes back as a text for the user.
        QCOMPARE(LoginItem::setEnabled(true), std::nullopt);
        QVERIFY(QFile::exists(entry));
        // The path is put in quotes even when it holds no character that needs them, and the
        // argument stays outside the quotes.
        QCOMPARE(execLineOf(entry), QStringLiteral("\"%1\" --login-item").arg(exe));
        QVERIFY(readText(entry).startsWith("[Desktop Entry]\nType=Application\n"));
        QCOMPARE(LoginItem::status(), LoginItem::Status::enabled);

        QCOMPARE(LoginItem::setEnabled(false), std::nullopt);
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);
        // Switching off what has no entry is a success and not an error about a missing file.
        QCOMPARE(LoginItem::setEnabled(false), std::nullopt);  // already off
    }

    // The entry lies where the desktop looks for it: $XDG_CONFIG_HOME/autostart
    // when that is an absolute path, else ~/.config/autostart; a home set
    // in-process (a tree of its own) keeps the entry below it.
    void entryFollowsTheConfigFolder_data()
    {
        QTest::addColumn<QString>("xdg");        // "" unset; "<tree>" in the tree
        QTest::addColumn<bool>("homeOfEnvironment");
        QTest::addColumn<QString>("expected");   // below the tree
        const QString dotConfig = QStringLiteral("/Users/tester/.config/autostart/com.pelkam.Quorvel.desktop");
        QTest::newRow("unset") << "" << true << dotConfig;
        QTest::newRow("empty") << "<empty>" << true << dotConfig;
        QTest::newRow("in the home")
            << "<tree>/Users/tester/Einstellungen Ö" << true
            << "/Users/tester/Einstellungen Ö/autostart/com.pelkam.Quorvel.desktop";
        // The trailing slash must not lead to a doubled one in the entry path.
        QTest::newRow("outside the home") << "<tree>/Konfiguration/" << true
                                          << "/Konfiguration/autostart/com.pelkam.Quorvel.desktop";
        QTest::newRow("relative") << "Konfiguration" << true << dotConfig;
        // HOME is left alone in this row, so the home comes from the activated tree and not from
        // the environment. XDG_CONFIG_HOME is then ignored although it is absolute.
        QTest::newRow("home set in-process") << "<tree>/Konfiguration" << false << dotConfig;
    }
    void entryFollowsTheConfigFolder()
    {
        QFETCH(QString, xdg);
        QFETCH(bool, homeOfEnvironment);
        QFETCH(QString, expected);
        MacTree tree;
        tree.activate();
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
        // qgetenv() gives an empty value both for an unset and for an empty variable, so this flag
        // is needed to restore the right one of the two.
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // A failed QCOMPARE returns from the function at once. The guard restores the environment
        // on that way out too, or later tests would run with the changed folders.
        auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            if (hadXdg)
                qputenv("XDG_CONFIG_HOME", savedXdg);
            else
                qunsetenv("XDG_CONFIG_HOME");
        });
        if (homeOfEnvironment)
            qputenv("HOME", tree.home().toUtf8());
        if (xdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else if (xdg == QLatin1String("<empty>"))
            qputenv("XDG_CONFIG_HOME", "");
        else
            qputenv("XDG_CONFIG_HOME", QString(xdg).replace(QLatin1String("<tree>"), tree.root()).toUtf8());
        const QString entry = tree.path(expected);
        QCOMPARE(LoginItem::entryPath(), entry);

        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::setExecutableForTesting(app + "/Contents/MacOS/Quorvel");
        QCOMPARE(LoginItem::setEnabled(true), std::nullopt);
        QVERIFY(QFile::exists(entry));
        QCOMPARE(LoginItem::status(), LoginItem::Status::enabled);
        QCOMPARE(LoginItem::setEnabled(false), std::nullopt);
        QVERIFY(!QFile::exists(entry));
    }

    void execLineQuotesOddPaths()
    {
        MacTree tree;
        tree.activate();
        const QString exe = tree.writeFile("/Applications/A \"b\" $HOME `x` 100% \\.app/Contents/MacOS/run", "#!/bin/sh\n");
        // The execute permission is set explicitly, so that the odd characters in the path are the
        // one thing under test.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LoginItem::setExecutableForTesting(exe);
        QCOMPARE(LoginItem::setEnabled(true), std::nullopt);
        QString expected = exe;
        // Backslashes must be replaced first, or those added by the next lines would be doubled
        // again. One backslash becomes two for the quotes and four for the value; a quote, dollar
        // or backtick gets two in front.
        expected.replace("\\", "\\\\\\\\");  // escaped for the quotes, then for the value
        expected.replace("\"", "\\\\\"");
        expected.replace("$", "\\\\$");
        expected.replace("`", "\\\\`");
        // A single percent sign starts a field code in an Exec line, so a literal one is written
        // twice.
        expected.replace("%", "%%");
        QCOMPARE(execLineOf(LoginItem::entryPath()), "\"" + expected + "\" --login-item");
        // To find the entry enabled, status() has to undo the same escaping and arrive at the
        // executable path again.
        QCOMPARE(LoginItem::status(), LoginItem::Status::enabled);
    }

    void failuresAreReportedAsText()
    {
        MacTree tree;
        tree.activate();
        // Nothing was created at this path, so switching on must fail before it leaves an entry
        // for a program that does not exist.
        LoginItem::setExecutableForTesting(tree.path("/Applications/Missing.app/Contents/MacOS/Missing"));
        const auto missing = LoginItem::setEnabled(true);
        QVERIFY(missing.has_value());
        QVERIFY(missing->startsWith("Das hat nicht geklappt: "));
        QVERIFY(missing->endsWith(kTip));

        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::setExecutableForTesting(app + "/Contents/MacOS/Quorvel");
        // With a plain file named .config in the way, the autostart folder cannot be made. The
        // executable is fine this time, so the failure comes from writing the entry.
        tree.writeFile(Paths::macPath(tree.userPath(".config")), "a file where the folder belongs");
        const auto blocked = LoginItem::setEnabled(true);
        QVERIFY(blocked.has_value());
        QVERIFY(blocked->endsWith(kTip));
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);
    }

    void entriesThatDoNotStartThisApp()
    {
        MacTree tree;
        tree.activate();
        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::setExecutableForTesting(app + "/Contents/MacOS/Quorvel");
        QCOMPARE(LoginItem::setEnabled(true), std::nullopt);
        const QString entry = LoginItem::entryPath();
        const QString text = readText(entry);

        QFile f(entry);
        // WriteOnly cuts the file to nothing, so each of the two variants starts from the saved
        // text and not from the one before.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In a desktop entry Hidden=true means the same as a deleted file, so the entry must count
        // as absent.
        f.write((text + "Hidden=true\n").toUtf8());
        f.close();
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);

        QVERIFY(f.open(QIODevice::WriteOnly));
        // The entry is well formed but starts another copy, which does not make this application a
        // login item.
        f.write(QString(text).replace("Quorvel.app", "Old Copy.app").toUtf8());
        f.close();
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);
    }

    void defaultAppliedOnce()
    {
        MacTree tree;
        tree.activate();
        Defaults &d = Defaults::shared();
        const QString onImage = tree.makeApp("/Volumes/Quorvel/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::setExecutableForTesting(onImage + "/Contents/MacOS/Quorvel");

        // Started from a disk image: nothing registered, flag left unset.
        LoginItem::applyDefaultOnce(d, onImage);
        QVERIFY(!d.contains(PrefKey::loginItemDefaultApplied));
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);

        // First start from /Applications: registered and flagged.
        const QString installed = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::setExecutableForTesting(installed + "/Contents/MacOS/Quorvel");
        // The call without arguments takes no bundle path, so the override has to name the
        // installed copy first.
        AppInfo::setBundlePathForTesting(installed);
        LoginItem::applyDefaultOnce();
        QCOMPARE(d.value(PrefKey::loginItemDefaultApplied), QVariant(true));
        QCOMPARE(LoginItem::status(), LoginItem::Status::enabled);

        // The user switched it off: a later start leaves it off.
        QCOMPARE(LoginItem::setEnabled(false), std::nullopt);
        // The flag set by the first call stops this one, so the choice of the user wins over the
        // default.
        LoginItem::applyDefaultOnce();
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);
    }

    void failedDefaultIsNotRetried()
    {
        MacTree tree;
        tree.activate();
        Defaults &d = Defaults::shared();
        const QString app = tree.path("/Applications/Quorvel.app");
        LoginItem::setExecutableForTesting(app + "/Contents/MacOS/Quorvel");  // does not exist
        LoginItem::applyDefaultOnce(d, app);
        // The flag is set although registering failed, so a later start does not try again.
        QCOMPARE(d.value(PrefKey::loginItemDefaultApplied), QVariant(true));
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);
        // The text "true" is not the boolean the flag needs, so the next call acts as if the
        // default had not been applied. The bundle exists by then, and registering works.
        d.setValue(PrefKey::loginItemDefaultApplied, QStringLiteral("true"));  // not a boolean: not applied
        tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::applyDefaultOnce(d, app);
        QCOMPARE(LoginItem::status(), LoginItem::Status::enabled);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
