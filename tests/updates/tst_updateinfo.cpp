/*
 * Checks which action UpdateInfo offers for a mechanism, a feed item and the known pages, along
 * with the raw values, texts and comparisons of the types around it. action_data() supplies plain
 * values, from which action() builds a fresh UpdateInfo for each row and compares the outcome.
 * Nothing is fetched: the URLs are only parsed and compared.
 */
#include "UpdateInfo.h"

#include <QtTest>

namespace {

using KindUpdateinfo = UpdateMechanism::Kind;
using Action = UpdateInfo::ActionKind;

class UpdateInfoTest : public QObject
{
    Q_OBJECT
private slots:
    void action_data()
    {
        // Enums travel as int, which needs no metatype declaration and leaves -1 free for "no
        // action".
        QTest::addColumn<int>("mechanism");
        QTest::addColumn<QString>("download"); // appcast download, "" for no item
        QTest::addColumn<QString>("installationType");
        QTest::addColumn<bool>("informational");
        QTest::addColumn<bool>("pages"); // download page and home page present
        QTest::addColumn<int>("expected"); // ActionKind, -1 for none
        QTest::addColumn<QString>("url");

        const int none = -1;
        QTest::newRow("store with link") << int(KindUpdateinfo::appStore) << "" << "" << false << true
                                         << int(Action::openAppStore) << "macappstore://store/1";
        QTest::newRow("store without link") << int(KindUpdateinfo::appStore) << "" << "" << false << false << none << "";
        QTest::newRow("dmg installs") << int(KindUpdateinfo::sparkle) << "https://x/a.dmg" << "" << false << true
                                      << int(Action::install) << "";
        // The file extension is matched without regard to case.
        QTest::newRow("upper-case DMG") << int(KindUpdateinfo::other) << "https://x/a.DMG" << "" << false << false
                                        << int(Action::install) << "";
        // A download without an extension still counts as installable.
        QTest::newRow("no extension") << int(KindUpdateinfo::other) << "https://x/download" << "" << false << false
                                      << int(Action::install) << "";
        // The informational flag outweighs a download that could otherwise be installed.
        QTest::newRow("informational") << int(KindUpdateinfo::sparkle) << "https://x/a.dmg" << "" << true << false
                                       << int(Action::updateInApp) << "";
        QTest::newRow("exe") << int(KindUpdateinfo::sparkle) << "https://x/a.exe" << "" << false << false
                             << int(Action::updateInApp) << "";
        // The installation type "package" makes a download installable whatever its extension.
        QTest::newRow("exe as package") << int(KindUpdateinfo::other) << "https://x/a.exe" << "package" << false << false
                                        << int(Action::install) << "";
        // Pages are present here, yet the app's own updater goes before the website.
        QTest::newRow("own updater") << int(KindUpdateinfo::squirrel) << "" << "" << false << true
                                     << int(Action::updateInApp) << "";
        QTest::newRow("download page first") << int(KindUpdateinfo::other) << "" << "" << false << true
                                             << int(Action::openWebsite) << "https://x/download.html";
        QTest::newRow("nothing") << int(KindUpdateinfo::other) << "" << "" << false << false << none << "";
    }

    void action()
    {
        QFETCH(int, mechanism);
        QFETCH(QString, download);
        QFETCH(QString, installationType);
        QFETCH(bool, informational);
        QFETCH(bool, pages);
        QFETCH(int, expected);
        QFETCH(QString, url);

        UpdateInfo info;
        info.mechanism = UpdateMechanism::of(KindUpdateinfo(mechanism));
        // For store rows, pages also stands for the store link. The download page and home page
        // are then set as well, so the link must win over both.
        if (mechanism == int(KindUpdateinfo::appStore) && pages)
            info.storeURL = QUrl(QStringLiteral("macappstore://store/1"));
        // An empty download leaves the item unset, which differs from an item with an empty URL.
        if (!download.isEmpty()) {
            SparkleItem item;
            item.downloadURL = QUrl(download);
            item.isInformational = informational;
            // An empty column keeps the item's own default instead of storing an empty string.
            if (!installationType.isEmpty())
                item.installationType = installationType;
            info.sparkleItem = item;
        }
        if (pages) {
            info.downloadPage = QUrl(QStringLiteral("https://x/download.html"));
            info.homepage = QUrl(QStringLiteral("https://x/"));
        }
        const auto action = info.action();
        QCOMPARE(action ? int(action->kind) : -1, expected);
        // Rows without an action have no URL to compare; install and updateInApp rows expect an
        // empty one.
        if (action)
            QCOMPARE(action->url.toString(), url);
    }

    void sourcesAndStatuses()
    {
        QCOMPARE(UpdateInfo::label(UpdateInfo::Source::none), QStringLiteral("–"));
        QCOMPARE(UpdateInfo::label(UpdateInfo::Source::homebrew), QStringLiteral("Homebrew-Datenbank"));
        QCOMPARE(UpdateInfo::sourceFromRawValue(QStringLiteral("appFeed")), UpdateInfo::Source::appFeed);
        // Raw values are case-sensitive, and an unmatched one gives nullopt instead of
        // Source::none.
        QCOMPARE(UpdateInfo::sourceFromRawValue(QStringLiteral("AppFeed")), std::nullopt);
        QCOMPARE(UpdateInfo::rawValue(UpdateInfo::Source::sparkle), QStringLiteral("sparkle"));
        // The text is part of the comparison, so two unknown statuses with different reasons are
        // not equal.
        QVERIFY(UpdateInfo::Status::unknown("a") != UpdateInfo::Status::unknown("b"));
        QVERIFY(UpdateInfo::Status::of(UpdateInfo::StatusKind::available)
                == UpdateInfo::Status::of(UpdateInfo::StatusKind::available));
        const QUrl u(QStringLiteral("https://x/"));
        // Same URL, different kind. The extra parentheses are needed because the preprocessor
        // would split the macro argument at the commas inside the braces.
        QVERIFY((UpdateInfo::Action{Action::openWebsite, u}) != (UpdateInfo::Action{Action::openAppStore, u}));
    }

    void mechanismTexts()
    {
        // The label is shortened, while the explanation has to name the tool in full three times.
        const auto toolbox = UpdateMechanism::managed(QStringLiteral("JetBrains Toolbox"), "com.jetbrains.toolbox");
        QCOMPARE(toolbox.label(), QStringLiteral("Toolbox"));
        QCOMPARE(toolbox.explanation().count(QStringLiteral("JetBrains Toolbox")), 3);
        // Without a feed URL the explanation points to the app itself; with a feed but an empty
        // second argument it speaks of the signature.
        QVERIFY(UpdateMechanism::sparkle(std::nullopt, std::nullopt).explanation().contains(u"in der App"));
        QVERIFY(UpdateMechanism::sparkle(QUrl("https://x/a.xml"), std::nullopt).explanation().contains(u"Signatur"));
        // Mechanisms of the same kind still differ when their feed URLs do.
        QVERIFY(UpdateMechanism::sparkle(QUrl("https://x/a.xml"), std::nullopt)
                != UpdateMechanism::sparkle(QUrl("https://x/b.xml"), std::nullopt));
    }
};

} // namespace

// A core application without a GUI is enough, as no test opens a window.
QTEST_GUILESS_MAIN(UpdateInfoTest)
#include "tst_updateinfo.moc"
