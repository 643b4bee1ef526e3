/*
 * Checks which update mechanism is recognised for an installed application, and which wins when
 * several leave traces. Each row describes one bundle by path, identifier and a list of extras.
 * The test builds it in a temporary Mac tree, fills an application record to match and compares
 * the detected kind. The feed address or the manager's name is compared as well where the kind has
 * one.
 */
#include "BundleInspector.h"
#include "Defaults.h"
#include "UpdateMechanism.h"
#include "fixtures/MacTree.h"

#include <QtTest>

namespace {

using KindMechanism = UpdateMechanism::Kind;

class MechanismTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every row. Rows share paths such as D.app with different contents, so a cached
    // inspection would carry the previous row's bundle into the next.
    void init() { BundleInspector::clearCacheForTesting(); }

    // Each row builds one bundle; "extra" names what is added to it.
    void detect_data()
    {
        QTest::addColumn<QString>("macPath");
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail"); // feed, managed name or key

        const QString apps = "/Applications/";
        // Both traces are present, and the store receipt decides.
        QTest::newRow("receipt beats sparkle") << apps + "A.app" << "com.a.a" << QStringList{"receipt", "sparkle"}
                                               << int(KindMechanism::appStore) << "";
        // The end of the identifier is compared without regard to case, and it outranks the
        // Sparkle framework in the bundle.
        QTest::newRow("setapp suffix any case") << apps + "B.app" << "com.b.B-SetApp" << QStringList{"sparkle"}
                                                << int(KindMechanism::managed) << "Setapp";
        QTest::newRow("setapp folder") << apps + "Setapp/C.app" << "com.c.c" << QStringList{} << int(KindMechanism::managed)
                                       << "Setapp";
        // The folder name, unlike the identifier, must match in case, so "setapp" is an ordinary
        // folder.
        QTest::newRow("setapp folder lower case") << apps + "setapp/C.app" << "com.c.c" << QStringList{}
                                                  << int(KindMechanism::other) << "";
        // The maker's identifier is not enough: the app counts as managed when the Creative Cloud
        // app is installed too. The row without it falls back to other.
        QTest::newRow("adobe with cloud") << apps + "P.app" << "com.adobe.Photoshop" << QStringList{"cloud"}
                                          << int(KindMechanism::managed) << "Creative Cloud";
        // Acrobat is an exception and stays unmanaged even with Creative Cloud installed.
        QTest::newRow("acrobat stays") << apps + "R.app" << "com.adobe.acrobat.pro" << QStringList{"cloud"}
                                       << int(KindMechanism::other) << "";
        QTest::newRow("adobe without cloud") << apps + "P.app" << "com.adobe.Photoshop" << QStringList{}
                                             << int(KindMechanism::other) << "";
        QTest::newRow("jetbrains with toolbox") << apps + "I.app" << "com.jetbrains.intellij" << QStringList{"toolbox"}
                                                << int(KindMechanism::managed) << "JetBrains Toolbox";
        // The feed key is enough without the framework. The blank and tab in front and the blank
        // behind are trimmed from the address.
        QTest::newRow("feed key only") << apps + "D.app" << "com.d.d" << QStringList{"feed: \thttps://d.example.com/a.xml "}
                                       << int(KindMechanism::sparkle) << "https://d.example.com/a.xml";
        // An unencrypted feed still shows that the app uses Sparkle, but the address is not handed
        // on, so the expected feed is empty.
        QTest::newRow("http feed") << apps + "D.app" << "com.d.d" << QStringList{"feed:http://d.example.com/a.xml"}
                                   << int(KindMechanism::sparkle) << "";
        // The scheme is compared as written, so upper-case HTTPS is turned down like http.
        QTest::newRow("upper-case scheme") << apps + "D.app" << "com.d.d"
                                           << QStringList{"feed:HTTPS://d.example.com/a.xml"} << int(KindMechanism::sparkle) << "";
        // The address in the user's preferences is used in place of the http one from the bundle.
        QTest::newRow("preferences feed") << apps + "D.app" << "com.d.d"
                                          << QStringList{"feed:http://d.example.com/a.xml", "prefs"} << int(KindMechanism::sparkle)
                                          << "https://prefs.example.com/cast.xml";
        QTest::newRow("squirrel") << apps + "S.app" << "com.s.s" << QStringList{"squirrel"} << int(KindMechanism::squirrel) << "";
        QTest::newRow("microsoft without MAU") << apps + "W.app" << "com.microsoft.Word" << QStringList{}
                                               << int(KindMechanism::other) << "";
        QTest::newRow("microsoft with MAU") << apps + "W.app" << "com.microsoft.Word" << QStringList{"mau"}
                                            << int(KindMechanism::microsoft) << "";
        // The Electron file alone would give squirrel, as a later row shows, but the Google
        // identifier comes first.
        QTest::newRow("google beats electron") << apps + "G.app" << "com.google.Chrome" << QStringList{"yml"}
                                               << int(KindMechanism::google) << "";
        // The identifier's prefix is matched with case, so "com.Google" is not recognised.
        QTest::newRow("Google capital") << apps + "G.app" << "com.Google.Chrome" << QStringList{} << int(KindMechanism::other)
                                        << "";
        QTest::newRow("electron yml") << apps + "E.app" << "com.e.e" << QStringList{"yml"} << int(KindMechanism::squirrel) << "";
        QTest::newRow("keystone") << apps + "K.app" << "com.k.k" << QStringList{"keystone"} << int(KindMechanism::ownUpdater)
                                  << "";
        // The trace lies outside the bundle: an update already waiting in the user's Application
        // Support, in a folder named like the app.
        QTest::newRow("staged") << apps + "T.app" << "com.t.t" << QStringList{"staged"} << int(KindMechanism::ownUpdater) << "";
    }

    void detect()
    {
        QFETCH(QString, macPath);
        QFETCH(QString, bundleID);
        QFETCH(QStringList, extras);
        QFETCH(int, kind);
        QFETCH(QString, detail);

        MacTree tree;
        tree.activate();
        Defaults::resetShared();
        // Keys for Info.plist are gathered first because makeApp() takes them when it creates the
        // bundle. The other extras are files and folders that are added afterwards.
        QMap<QString, QString> info;
        for (const QString &e : extras) {
            // "feed:" is five characters long, and the rest is stored untouched, including the
            // blanks that one row puts there.
            if (e.startsWith("feed:"))
                info.insert("SUFeedURL", e.mid(5));
            if (e == "keystone")
                info.insert("KSUpdateURL", "https://tools.example.com/service/update2");
        }
        const QString app = tree.makeApp(macPath, bundleID, "1.0", "1", info);
        for (const QString &e : extras) {
            if (e == "receipt")
                tree.writeFile(macPath + "/Contents/_MASReceipt/receipt", "r");
            if (e == "sparkle")
                tree.mkdir(macPath + "/Contents/Frameworks/Sparkle.framework");
            if (e == "squirrel")
                tree.mkdir(macPath + "/Contents/Frameworks/Squirrel.framework");
            // This extra and the two after it leave the tested bundle alone and install the
            // companion program whose presence is being tested.
            if (e == "cloud")
                tree.makeApp("/Applications/Adobe Creative Cloud/Creative Cloud.app", "com.adobe.acc.AdobeCreativeCloud", "5");
            if (e == "toolbox")
                tree.makeApp("/Users/tester/Applications/JetBrains Toolbox.app", "com.jetbrains.toolbox", "2");
            if (e == "mau")
                tree.mkdir("/Library/Application Support/Microsoft/MAU2.0/Microsoft AutoUpdate.app");
            if (e == "yml")
                tree.writeFile(macPath + "/Contents/Resources/app-update.yml",
                               "provider: generic\nurl: https://e.example.com/\n");
            // The preferences file is named after the identifier of the tested app, which ties it
            // to this bundle.
            if (e == "prefs")
                tree.writeFile("/Users/tester/Library/Preferences/" + bundleID + ".plist",
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SUFeedURL</key>"
                               "<string>https://prefs.example.com/cast.xml</string></dict></plist>");
            if (e == "staged")
                tree.writeFile("/Users/tester/Library/Application Support/T/PersistentCache/Update/update.json",
                               "{\"version_to\":\"2.0\"}");
        }
        InstalledApp record;
        // The path returned by makeApp(), not the Mac path from the row, which is meant relative
        // to the temporary tree.
        record.url = app;
        record.bundleID = bundleID;
        // Takes "T" from "T.app", the name under which the staged row puts its update folder.
        record.name = QFileInfo(app).completeBaseName();
        record.version = "1.0";
        record.buildVersion = "1";
        const UpdateMechanism m = UpdateMechanism::detect(record);
        QCOMPARE(int(m.kind), kind);
        // A missing feed is compared as an empty text, which is what the rows with a refused
        // address expect. For kinds other than Sparkle and managed the detail column is not looked
        // at.
        if (m.kind == KindMechanism::sparkle)
            QCOMPARE(m.feed ? m.feed->toString() : QString(), detail);
        if (m.kind == KindMechanism::managed)
            QCOMPARE(m.name, detail);
    }
};

} // namespace

// The class is declared in a source file, so its moc output has to be included below, after the
// class is complete.
QTEST_GUILESS_MAIN(MechanismTest)
#include "tst_mechanism.moc"
