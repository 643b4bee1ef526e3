/*
 * Checks that stored preferences turn into the right enum values and back, and that the objects
 * acting on them react as they should. A slot whose name ends in _data fills a table, and the slot
 * without that ending then runs once for each row. Storage cases work on a Defaults object over
 * p.plist in a temporary directory, so they share nothing with each other. The later cases use
 * process-wide objects such as Defaults::shared(), InterfaceLanguage and BackgroundMode, and put
 * hooks or requested values back at their end because the next slot meets the same objects.
 */
#include "AppLanguage.h"
#include "AppearanceKeeper.h"
#include "BackgroundMode.h"
#include "Defaults.h"
#include "MacTree.h"
#include "Preferences.h"
#include "SidebarItem.h"
#include "UpdateCenterLink.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // The stored form of a choice is the bare enumerator name, so renaming an enumerator would
    // make values already on disk unreadable. These comparisons hold the names fixed.
    void rawValuesRoundTrip()
    {
        QCOMPARE(Prefs::rawValue(AppAppearance::dark), QStringLiteral("dark"));
        QCOMPARE(Prefs::rawValue(NoticePosition::bottomCenter), QStringLiteral("bottomCenter"));
        // QList compares element by element, so this holds the order of the cases as well as their
        // names.
        QCOMPARE(Prefs::allCases<WindowMode>(),
                 (QList<WindowMode>{WindowMode::dynamic, WindowMode::comfortable, WindowMode::compact}));
        QCOMPARE(Prefs::allCases<AppLanguage>(),
                 (QList<AppLanguage>{AppLanguage::system, AppLanguage::de, AppLanguage::en}));
        // The positions come from allCases, so a case that is added there is taken through both
        // conversions without a change here.
        for (auto p : Prefs::allCases<NoticePosition>())
            QCOMPARE(Prefs::fromRawValue<NoticePosition>(Prefs::rawValue(p)), std::optional(p));
        // Only the bare case name counts, not a qualified or differently cased one.
        QCOMPARE(Prefs::fromRawValue<AppAppearance>("Prefs::AppAppearance::dark"), std::nullopt);
        QCOMPARE(Prefs::fromRawValue<AppAppearance>("AppAppearance::dark"), std::nullopt);
        QCOMPARE(Prefs::fromRawValue<AppAppearance>("Dark"), std::nullopt);
        QCOMPARE(Prefs::rawValue(SidebarItem::developer), QStringLiteral("developer"));
    }

    // An invalid QVariant means the key is absent. The rows expect a fallback, not a conversion,
    // when text or type does not fit: compact is at index 2 of the window modes, yet a stored
    // number 2 reads as comfortable, the same as a missing key.
    void storedChoicesFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appearance missing") << "appearance" << QVariant() << "system";
        QTest::newRow("appearance dark") << "appearance" << QVariant("dark") << "dark";
        QTest::newRow("appearance wrong case") << "appearance" << QVariant("Dark") << "system";
        QTest::newRow("appearance unknown") << "appearance" << QVariant("sepia") << "system";
        QTest::newRow("appearance wrong type") << "appearance" << QVariant(true) << "system";
        QTest::newRow("window missing") << "windowMode" << QVariant() << "comfortable";
        QTest::newRow("window compact") << "windowMode" << QVariant("compact") << "compact";
        QTest::newRow("window number") << "windowMode" << QVariant(2) << "comfortable";
        QTest::newRow("notice missing") << "noticePosition" << QVariant() << "topCenter";
        QTest::newRow("notice top") << "noticePosition" << QVariant("top") << "topCenter";
        QTest::newRow("notice bottomRight") << "noticePosition" << QVariant("bottomRight") << "bottomRight";
        // QVariant turns a string list with exactly one item into that item's text, so a plain
        // toString() would give topLeft here. The expected topCenter shows that the stored type is
        // checked before the text.
        QTest::newRow("notice list") << "noticePosition" << QVariant(QStringList{"topLeft"}) << "topCenter";
        QTest::newRow("removal missing") << "removalMode" << QVariant() << "trash";
        QTest::newRow("removal permanent") << "removalMode" << QVariant("permanent") << "permanent";
        QTest::newRow("removal blank") << "removalMode" << QVariant("") << "trash";
        QTest::newRow("language en") << "appLanguage" << QVariant("en") << "en";
        QTest::newRow("language EN") << "appLanguage" << QVariant("EN") << "system";
        QTest::newRow("language fr") << "appLanguage" << QVariant("fr") << "system";
        QTest::newRow("language stored system") << "appLanguage" << QVariant("system") << "system";
        QTest::newRow("language missing") << "appLanguage" << QVariant() << "system";
    }
    // Turns the enum that was read back into its raw name, so that rows for different enum types
    // fit into one QString column. The last branch takes whatever key is left over, which in this
    // table is appLanguage.
    void storedChoicesFallBack()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        Defaults d(dir.filePath("p.plist"));
        // Writing nothing for an invalid variant keeps the key truly absent, which is a different
        // case from a key holding an empty value.
        if (stored.isValid())
            d.setValue(key, stored);
        QString read;
        if (key == "appearance")
            read = Prefs::rawValue(Prefs::appearance(d));
        else if (key == "windowMode")
            read = Prefs::rawValue(Prefs::windowMode(d));
        else if (key == "noticePosition")
            read = Prefs::rawValue(Prefs::noticePosition(d));
        else if (key == "removalMode")
            read = Prefs::rawValue(Prefs::removalMode(d));
        else
            read = Prefs::rawValue(InterfaceLanguage::chosen(d));
        QCOMPARE(read, expected);
    }

    // Writes through the typed setters, then reads through a second Defaults object on the same
    // file. Nothing is saved explicitly in between, so the setters alone must make the value
    // visible there.
    void writtenChoicesReadBack()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("p.plist"));
        Prefs::setNoticePosition(NoticePosition::bottomLeft, d);
        Prefs::setRemovalMode(RemovalMode::permanent, d);
        QCOMPARE(d.value("noticePosition"), QVariant(QStringLiteral("bottomLeft")));
        Defaults again(d.file());
        QCOMPARE(Prefs::noticePosition(again), NoticePosition::bottomLeft);
        QCOMPARE(Prefs::removalMode(again), RemovalMode::permanent);
    }

    // Just a real boolean false switches the question off. QVariant converts both the integer 0
    // and the text "false" to false, so a reader that merely called toBool() would stop asking in
    // those rows.
    void confirmationSwitches_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("asks");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("bool false") << QVariant(false) << false;
        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("string false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("string NO") << QVariant(QStringLiteral("NO")) << true;
        QTest::newRow("integer 0") << QVariant(0) << true;
        QTest::newRow("empty list") << QVariant(QVariantList{}) << true;
    }
    void confirmationSwitches()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, asks);
        QTemporaryDir dir;
        const QString file = dir.filePath("p.plist");
        {
            // The writing object ends with this block, so the next one has to take the value and
            // its type from the file.
            Defaults d(file);
            if (stored.isValid())
                d.setValue(PrefKey::asksBeforeCleanup, stored);
        }
        Defaults reread(file);  // the type must survive the file, too
        QCOMPARE(PrefKey::asks(PrefKey::asksBeforeCleanup, reread), asks);
        // The update switch is not stored in any row, so this takes the path for a missing key,
        // which asks.
        QVERIFY(PrefKey::asks(PrefKey::asksBeforeUpdate, reread));
        QCOMPARE(reread.contains(PrefKey::asksBeforeUpdate), false);  // asking never writes
    }

    // Both points keep 16 from the edges of the frame. Centred x is (1440 - 460) / 2 = 490 and
    // right-hand x is 1440 - 460 - 16 = 964. The two y values are 25 + 16 = 41 and 25 + 875 - 140
    // - 16 = 744.
    void noticeOrigin_data()
    {
        QTest::addColumn<NoticePosition>("position");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QPointF>("topLeft");
        // Visible frame (0, 25) 1440 x 875, notice 460 x 140.
        QTest::newRow("topCenter") << NoticePosition::topCenter << QPointF(490, 744) << QPointF(490, 41);
        QTest::newRow("bottomRight") << NoticePosition::bottomRight << QPointF(964, 41) << QPointF(964, 744);
        QTest::newRow("topLeft") << NoticePosition::topLeft << QPointF(16, 744) << QPointF(16, 41);
        QTest::newRow("bottomCenter") << NoticePosition::bottomCenter << QPointF(490, 41) << QPointF(490, 744);
        QTest::newRow("topRight") << NoticePosition::topRight << QPointF(964, 744) << QPointF(964, 41);
        QTest::newRow("bottomLeft") << NoticePosition::bottomLeft << QPointF(16, 41) << QPointF(16, 744);
    }
    // origin() counts y upwards and topLeft() downwards, so the same position swaps 41 and 744
    // between them while x stays. For topCenter that is 744 against 41. Mixing the two up would
    // put a notice at the opposite edge.
    void noticeOrigin()
    {
        QFETCH(NoticePosition, position);
        QFETCH(QPointF, origin);
        QFETCH(QPointF, topLeft);
        const QRectF frame(0, 25, 1440, 875);
        const QSizeF size(460, 140);
        QCOMPARE(Prefs::origin(position, size, frame), origin);
        QCOMPARE(Prefs::topLeft(position, size, frame), topLeft);
    }

    void texts()
    {
        QCOMPARE(Prefs::title(AppAppearance::system), QStringLiteral("Automatisch"));
        QCOMPARE(Prefs::title(WindowMode::comfortable), QStringLiteral("Gemütlich"));
        QCOMPARE(Prefs::detail(WindowMode::comfortable),
                 QStringLiteral("Feste, großzügige Größe – Namen und Pfade sind gut lesbar."));
        QCOMPARE(Prefs::hint(NoticePosition::topCenter), std::optional(QStringLiteral("Vorgabe")));
        QCOMPARE(Prefs::hint(NoticePosition::topRight),
                 std::optional(QStringLiteral("wie die Mitteilungen von macOS")));
        // Having no hint is an empty optional rather than an empty text, so the two can be told
        // apart.
        QCOMPARE(Prefs::hint(NoticePosition::bottomRight), std::nullopt);
        QCOMPARE(Prefs::density(WindowMode::compact), Density::compact);
        QCOMPARE(Prefs::density(WindowMode::dynamic), Density::regular);
    }

    // Counts the applied signal to show when the keeper acts: once at the start, then when the
    // resulting appearance changes. It works on the shared Defaults, so the tree is activated
    // before they are touched.
    void appearanceKeeperFollowsOnlyAppearance()
    {
        MacTree tree;
        tree.activate();
        // A second start() registers nothing more, so the case has to begin without a keeper left
        // over from elsewhere.
        AppearanceKeeper::resetForTesting();
        Defaults &d = Defaults::shared();
        d.setValue(PrefKey::appearance, QStringLiteral("light"));
        // The spy must exist before start(), because start() applies the stored value at once and
        // that signal is the first one counted.
        QSignalSpy applied(&ApplicationAppearance::shared(), &ApplicationAppearance::applied);

        AppearanceKeeper::start();
        QCOMPARE(applied.count(), 1);
        QCOMPARE(ApplicationAppearance::shared().requested(), AppAppearance::light);
        QCOMPARE(ApplicationAppearance::shared().requestedName(), QStringLiteral("light"));

        d.setValue(PrefKey::windowMode, QStringLiteral("compact"));  // unrelated key
        d.setValue(PrefKey::appearance, QStringLiteral("light"));     // same value again
        QCOMPARE(applied.count(), 1);

        AppearanceKeeper::start();  // a second start registers nothing more
        d.setValue(PrefKey::appearance, QStringLiteral("dark"));
        QCOMPARE(applied.count(), 2);
        QCOMPARE(applied.last().at(0).value<AppAppearance>(), AppAppearance::dark);

        // The unknown text still counts as a change, since the request moves from dark to system.
        // This is the third signal after light and dark.
        d.setValue(PrefKey::appearance, QStringLiteral("Dark"));  // unknown: back to the system's
        QCOMPARE(applied.count(), 3);
        QCOMPARE(ApplicationAppearance::shared().requested(), AppAppearance::system);
        AppearanceKeeper::resetForTesting();
    }

    // A chosen language is kept under two keys: the plain choice, and AppleLanguages, the list
    // macOS reads for an app's language order. Choosing system removes both instead of storing the
    // word, so the system's own order applies again.
    void languageChoice()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("p.plist"));
        InterfaceLanguage::choose(AppLanguage::en, d);
        QCOMPARE(d.value("appLanguage"), QVariant(QStringLiteral("en")));
        QCOMPARE(d.value("AppleLanguages"), QVariant(QVariantList{QStringLiteral("en")}));
        QCOMPARE(InterfaceLanguage::chosen(d), AppLanguage::en);
        InterfaceLanguage::choose(AppLanguage::system, d);
        QVERIFY(!d.contains("appLanguage"));
        QVERIFY(!d.contains("AppleLanguages"));
        QCOMPARE(InterfaceLanguage::chosen(d), AppLanguage::system);
    }

    // Replaces the launcher, the terminator and the notice hook, so that relaunch() runs to its
    // end without starting or quitting anything. The launcher reports failure, and the terminator
    // must be reached all the same.
    void relaunchStartsAgainAndQuitsAtOnce()
    {
        QStringList launched;
        bool terminated = false;
        bool noticeHidden = false;
        InterfaceLanguage::setLauncherForTesting([&](const QString &program, const QStringList &args) {
            launched = QStringList{program} + args;
            return false;  // even a failed start quits
        });
        InterfaceLanguage::setTerminatorForTesting([&] {
            // By then the quit must pass and the grace must be over.
            terminated = BackgroundMode::quitAllowed && !BackgroundMode::shared().isAwaitingSecondQuit();
        });
        InterfaceLanguage::setHideFloatingNotice([&] { noticeHidden = true; });
        // Opens a grace period long enough not to run out by itself, so its end inside the
        // terminator must be the work of relaunch().
        BackgroundMode::shared().beginGrace(60);
        QVERIFY(BackgroundMode::shared().isAwaitingSecondQuit());

        InterfaceLanguage::relaunch();

        QVERIFY(terminated);
        QVERIFY(noticeHidden);
        QCOMPARE(launched.value(0), QStringLiteral("/bin/sh"));
        QCOMPARE(launched.value(1), QStringLiteral("-c"));
        // Index 2 is the script text. A shell started with -c takes the word after that text as
        // $0, so the path travels as an argument and not as part of the command.
        QCOMPARE(launched.value(3), QCoreApplication::applicationFilePath());
        // The hooks refer to local variables of this case, so they have to be gone before it
        // returns.
        InterfaceLanguage::setLauncherForTesting({});
        InterfaceLanguage::setTerminatorForTesting({});
        InterfaceLanguage::setHideFloatingNotice({});
    }

    // Runs the relaunch arguments in a real shell. Were the path pasted into the command text, the
    // shell would carry out the substitution in the file name and create the marker.
    void relaunchScriptKeepsThePathOutOfTheCommand()
    {
        // A path with shell syntax reaches the new process unchanged and runs nothing.
        QTemporaryDir dir;
        const QString marker = dir.filePath("ran");
        const QString exe = dir.filePath("odd $(touch ran) name");
        QFile script(exe);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The program writes next to itself, so finding that file in the directory also shows it
        // was started under its full path.
        script.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList args = InterfaceLanguage::relaunchArguments(exe);
        // args[1] is the script after -c. Without the pause the case need not wait for it; should
        // the text not match, the replacement changes nothing and the case is just slower.
        args[1].replace(QStringLiteral("/bin/sleep 1.5"), QStringLiteral("/bin/sleep 0"));
        QProcess p;
        // The touch in the name uses a relative path, so its file would appear in the working
        // directory. That has to be the directory in which the marker is looked for.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("/bin/sh"), args);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(QFile::exists(dir.filePath("started")));
        QVERIFY(!QFile::exists(marker));
    }

    void showMavrixRequestsTheDeveloperSection()
    {
        UpdateCenterLink &center = UpdateCenterLink::shared();
        // Starts without a request, so that the first call is a change and raises the signal.
        center.setRequestedSection(std::nullopt);
        int opened = 0;
        BackgroundMode::shared().openWindowAction = [&] { ++opened; };
        QSignalSpy changed(&center, &UpdateCenterLink::requestedSectionChanged);
        QSignalSpy leave(&BackgroundMode::shared(), &BackgroundMode::leaveBackgroundRequested);

        center.showMavrix();
        QCOMPARE(center.requestedSection(), std::optional(SidebarItem::developer));
        QCOMPARE(center.requestedSectionName(), QStringLiteral("developer"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(opened, 1);
        QCOMPARE(leave.count(), 1);

        center.showMavrix();  // same value: no second notification, window still brought forward
        QCOMPARE(changed.count(), 1);
        QCOMPARE(opened, 2);

        // Without an action of its own, the window is asked for by signal instead, which the spy
        // below counts.
        BackgroundMode::shared().openWindowAction = nullptr;
        QSignalSpy raise(&BackgroundMode::shared(), &BackgroundMode::raiseMainWindowRequested);
        center.setRequestedSectionName(QString());
        center.showMavrix();
        QCOMPARE(raise.count(), 1);
        center.setRequestedSection(std::nullopt);
    }

    // The long grace does not end by itself during the case, so the two changes counted are the
    // one from beginGrace() and the one from stopGrace().
    void graceEndsOnRequest()
    {
        BackgroundMode &mode = BackgroundMode::shared();
        QSignalSpy changed(&mode, &BackgroundMode::isAwaitingSecondQuitChanged);
        mode.stopGrace();  // nothing pending: nothing happens
        QCOMPARE(changed.count(), 0);
        mode.beginGrace(60);
        QVERIFY(mode.isAwaitingSecondQuit());
        mode.stopGrace();
        QVERIFY(!mode.isAwaitingSecondQuit());
        QCOMPARE(changed.count(), 2);
    }
};

// Gives the slots a QCoreApplication, enough for signals and processes without a display. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
