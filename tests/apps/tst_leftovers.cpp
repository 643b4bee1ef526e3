/*
 * Checks which files the search ascribes to an app and with what confidence. The golden test runs
 * it over the shared fixture and compares each find as one line of text; the mount cases use that
 * same fixture and tidy up after themselves. Other tests build a small tree of their own or call
 * MatchContext on bare records, where only identifier, name, executable and team count. Expected
 * reasons are the German texts shown to the user, so a new wording has to be carried over here.
 */
#include "AppsFixture.h"
#include "DiskSize.h"
#include "LeftoverFinder.h"
#include "support/MountCases.h"

#include <QtTest>

namespace {

using LeftoverFinder::MatchContext;

// The leftover search over one rich fixture, compared with a golden list,
// and the matching rules that decide it.
class TestLeftovers : public QObject
{
    Q_OBJECT

    AppsFixture m_fx;

    // Gives kind, confidence, Mac path, reason and rights, split by bars. The five texts go into
    // one arg() call, so a percent sign in a path is not taken for a placeholder.
    static QString line(const Leftover &l)
    {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(QString::fromLatin1(QMetaEnum::fromType<Leftover::Kind>().valueToKey(int(l.kind))),
                 QString::fromLatin1(QMetaEnum::fromType<Leftover::Confidence>().valueToKey(int(l.confidence))),
                 Paths::macPath(l.url), l.reason, l.requiresAdmin ? QStringLiteral("admin") : QStringLiteral("user"));
    }

    // Keeps the order of the search, which the golden comparison thereby checks as well.
    static QStringList lines(const QList<Leftover> &found)
    {
        QStringList out;
        for (const Leftover &l : found)
            out << line(l);
        return out;
    }

    // Builds a record from plain values without a bundle on disk; what is not given stays unset.
    static InstalledApp app(const QString &url, const QString &id, const QString &name,
                            const std::optional<QString> &exe = {}, const std::optional<QString> &team = {})
    {
        InstalledApp a;
        a.url = url;
        a.bundleID = id;
        a.name = name;
        a.executableName = exe;
        a.teamID = team;
        return a;
    }

private slots:
    // Built once, before the tests run. A test that changes this tree has to put it back, or later
    // ones see the change.
    void initTestCase() { m_fx.build(); }

    // The comparison is exact, so a decoy that gets claimed fails it just as a missing find does.
    // The expected rows go by kind, within a kind by certain, receipt and likely, and then by
    // path.
    void golden()
    {
        const QString E = QStringLiteral("Example Editor");
        const QString pkg = QStringLiteral("com.example.editor.pkg");
        const QString byID = QStringLiteral("Name enthält die Bundle-ID com.example.editor");
        const QString byName = QStringLiteral("Name stimmt mit „Example Editor“ überein");
        const QString home = QStringLiteral("/Users/tester/Library/");
        const QStringList expected{
            "appBundle|certain|/Applications/Example Editor.app|Das Programm selbst|user",
            "support|certain|" + home + "Application Support/com.example.editor|" + byID + "|user",
            "support|likely|/Library/Application Support/Example Editor|" + byName + "|admin",
            "support|likely|" + home + "Application Support/Example Editor|" + byName + "|user",
            "support|likely|" + home + "Application Support/example/Example Editor|" + byName
                + " (im Herstellerordner „example“)|user",
            "caches|certain|" + home + "Caches/com.example.editor|" + byID + "|user",
            "preferences|certain|" + home + "Preferences/ByHost/com.example.editor.ABCD-1234.plist|" + byID + "|user",
            "preferences|certain|" + home + "Preferences/com.example.editor.plist|" + byID + "|user",
            "containers|certain|" + home + "Containers/com.example.editor|" + byID + "|user",
            "containers|likely|" + home + "Group Containers/TEAMEX1.com.example.shared|Gruppen-Container des Herstellers (Team TEAMEX1)|user",
            "savedState|certain|" + home + "Saved Application State/com.example.editor.savedState|" + byID + "|user",
            "logs|receipt|/Library/Logs/Example Editor.log|Laut Beleg " + pkg + " installiert|admin",
            "logs|likely|" + home + "Logs/Example Editor.log|" + byName + "|user",
            "crashReports|certain|" + home + "Logs/DiagnosticReports/Example Editor-2026-01-02-101010.ips|Absturzbericht von " + E + "|user",
            "webData|certain|" + home + "HTTPStorages/com.example.editor.binarycookies|" + byID + "|user",
            "scripts|certain|" + home + "Application Scripts/com.example.editor|" + byID + "|user",
            "launchItems|certain|/Library/LaunchDaemons/com.example.helperd.plist|Ist mit com.example.editor verknüpft|admin",
            "launchItems|certain|" + home + "LaunchAgents/com.example.editor.agent.plist|Startet ein Programm aus Example Editor.app|user",
            "helpers|certain|/Library/PrivilegedHelperTools/com.example.helperd|Wird vom Hintergrunddienst com.example.helperd.plist gestartet|admin",
            "receiptFiles|receipt|/Library/Application Support/ExampleTools|Ordner laut Beleg " + pkg + " von diesem Paket angelegt|admin",
            "receiptFiles|receipt|/Library/Frameworks/ExampleKit.framework|Ordner laut Beleg " + pkg + " von diesem Paket angelegt|admin",
            "receiptFiles|receipt|/usr/local/bin/example-editor-cli|Laut Beleg " + pkg + " installiert|admin",
            // A shared vendor folder the package made but the app also wrote
            // into: offered, yet never as strong as the package's own folders.
            "receiptFiles|likely|/Library/Application Support/ExampleShared|Ordner laut Beleg " + pkg
                + " angelegt; enthält außerdem Daten, die die App selbst abgelegt hat|admin",
            "receiptFiles|likely|/Library/Frameworks/libexample.dylib|Laut Beleg " + pkg + ", aber ein gemeinsam nutzbares Framework|admin",
            "receipts|certain|/private/var/db/receipts/com.example.editor.pkg.plist|Beleg des Installationspakets " + pkg
                + " – wird aus der Paketdatenbank ausgetragen|admin",
        };
        // `all` contains the editor too; its own entry must not count as a rival for its
        // identifier or name.
        const QList<Leftover> found = LeftoverFinder::find(m_fx.editor, m_fx.all);
        QCOMPARE(lines(found), expected);

        // Sizes measured at the end; receipts keep 0 and carry the package.
        for (const Leftover &l : found) {
            // A receipt stands for an entry in the package database, so it frees no space and is
            // identified by its package instead of its path.
            if (l.kind == Leftover::Kind::receipts) {
                QCOMPARE(l.size, 0);
                QCOMPARE(l.packageID, pkg);
                QCOMPARE(l.id(), QStringLiteral("receipt:") + pkg);
            } else if (l.kind != Leftover::Kind::appBundle) {
                QVERIFY2(l.size > 0, qPrintable(l.url));
            }
        }
        // The domains the remover stops them in.
        QCOMPARE(found.at(16).launchDomain, Leftover::LaunchDomain::system);
        // Rows 16 and 17, counted from 0, are the two launch items of the expected list. A new row
        // above them shifts both numbers.
        QCOMPARE(found.at(17).launchDomain, Leftover::LaunchDomain::user);
    }

    // The table of mounts against the finder's sizes: a leftover that is a
    // mount of its own stays whole when removed, so it frees nothing; one
    // with a mount inside is measured as the shared measure leaves mounts
    // out. Each carries what the finder saw.
    void mountedLeftoverSizes_data() { MountCase::addRows(); }
    void mountedLeftoverSizes()
    {
        QFETCH(int, mountCase);
        const QString caches = m_fx.p(QStringLiteral("~/Library/Caches/com.example.editor"));
        // The fixture serves every test: what the case made goes after it.
        struct Tidy
        {
            // Declared before the mount case and so destroyed after it: the folders are removed
            // only once the case has ended.
            QString caches, base;
            ~Tidy()
            {
                // rmdir() takes only empty folders, so the fixture's own files in the cache stay
                // even if something is left in these.
                QDir().rmdir(caches + QStringLiteral("/Volume"));
                QDir().rmdir(caches + QStringLiteral("/export"));
                QDir(base + QStringLiteral("/Dokumente außen")).removeRecursively();
            }
        } tidy{caches, m_fx.tree->root()};
        MountCase m(mountCase, caches, m_fx.tree->root());
        // Skips the row where its mount cannot be set up; it stands before the search, which would
        // otherwise measure a plain folder.
        QUORVEL_SKIP_WITHOUT(m);
        const QList<Leftover> found = LeftoverFinder::find(m_fx.editor, m_fx.all);
        // The cache folder has to be offered even when it is a mount itself; only its size
        // changes.
        const auto l = std::find_if(found.cbegin(), found.cend(), [&](const Leftover &x) { return x.url == caches; });
        QVERIFY(l != found.cend());
        QCOMPARE(l->size, m.onTarget() ? 0 : DiskSize::of(caches));
        QCOMPARE(l->seen, ItemIdentity::at(caches));
    }

    // A second copy with the same identifier and name may use the same data, so neither gives the
    // one being removed a claim. Crash reports are held back too.
    void twinCopiesClaimNothingByIdentifierOrName()
    {
        AppsFixture fx;
        fx.build();
        const QString twin = fx.tree->makeApp(QStringLiteral("/Users/tester/Applications/Example Editor.app"),
                                              QStringLiteral("com.example.editor"), QStringLiteral("2.0"));
        QList<InstalledApp> all = fx.all;
        all << *InstalledApp::fromBundle(twin);
        // The kind of claim is recognised by its reason. Finds on other grounds, such as the
        // bundle itself or the receipt, may stay.
        for (const QString &l : lines(LeftoverFinder::find(fx.editor, all))) {
            QVERIFY2(!l.contains(QLatin1String("Bundle-ID")) && !l.contains(QLatin1String("stimmt mit"))
                         && !l.contains(QLatin1String("Absturzbericht")),
                     qPrintable(l));
        }
    }

    // Two apps of one vendor, each with data in the vendor folder; one
    // package installed files for the first. The walk up from its files must
    // stop at the app's own folder: the vendor folder holds the other app's data.
    void receiptWalkStopsBelowASharedVendorFolder_data()
    {
        QTest::addColumn<bool>("appWroteData"); // the first app also wrote into its own folder
        // Confidence and reason, split by the first bar; the test puts the path between them.
        QTest::addColumn<QString>("expected");
        QTest::newRow("package's own folder") << false << "receipt|Ordner laut Beleg com.acme.alpha.pkg von diesem Paket angelegt";
        QTest::newRow("with data of the app") << true
                                              << "likely|Ordner laut Beleg com.acme.alpha.pkg angelegt; enthält außerdem "
                                                 "Daten, die die App selbst abgelegt hat";
    }

    void receiptWalkStopsBelowASharedVendorFolder()
    {
        QFETCH(bool, appWroteData);
        QFETCH(QString, expected);
        MacTree tree;
        tree.activate();
        AppsFixture::installWritability(tree.root());
        const QString alphaPath = tree.makeApp(QStringLiteral("/Applications/Alpha.app"), QStringLiteral("com.acme.alpha"),
                                               QStringLiteral("1.0"));
        const QString betaPath = tree.makeApp(QStringLiteral("/Applications/Beta.app"), QStringLiteral("com.acme.beta"),
                                              QStringLiteral("1.0"));
        // Alpha comes first, since the search below runs for all.first().
        const QList<InstalledApp> all{*InstalledApp::fromBundle(alphaPath), *InstalledApp::fromBundle(betaPath)};
        tree.writeFile(QStringLiteral("/Library/Application Support/Acme Software/Alpha Engine/engine.bin"), "x");
        tree.writeFile(QStringLiteral("/Library/Application Support/Acme Software/Alpha Engine/data.bin"), "x");
        // Not in the package's list, so this file alone turns "receipt" into "likely".
        if (appWroteData)
            tree.writeFile(QStringLiteral("/Library/Application Support/Acme Software/Alpha Engine/settings.json"), "x");
        tree.writeFile(QStringLiteral("/Library/Application Support/Acme Software/Beta/beta.db"), "beta's own data");
        tree.writeFile(QStringLiteral("/Library/Application Support/Acme Software/license.dat"), "shared");
        const QByteArray info = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>volume</key><string>/</string>"
                                "<key>install-location</key><string>/</string></dict></plist>";
        // The package lists the vendor folder among its own folders, so its word would allow
        // claiming all of it. Only Beta's data and the license file, which the package does not
        // know, speak against that.
        tree.fakeToolScript(
            QStringLiteral("/usr/sbin/pkgutil"),
            "case \"$1\" in\n"
            "--pkgs) printf 'com.acme.alpha.pkg\\n' ;;\n"
            "--pkg-info-plist) printf '%s' '" + info + "' ;;\n"
            "--files) if [ \"$3\" = --only-dirs ]; then printf 'Applications/Alpha.app\\nLibrary/Application Support/Acme Software\\n"
            "Library/Application Support/Acme Software/Alpha Engine\\n'; "
            "else printf 'Applications/Alpha.app/Contents/Info.plist\\nLibrary/Application Support/Acme Software/Alpha Engine/engine.bin\\n"
            "Library/Application Support/Acme Software/Alpha Engine/data.bin\\n'; fi ;;\n"
            "esac\n");

        QStringList packageFolders;
        for (const Leftover &l : LeftoverFinder::find(all.first(), all)) {
            // Holds for every find, whatever its kind: none may be the Beta folder or a folder
            // above it.
            QVERIFY2(!Paths::isWithin(tree.path("/Library/Application Support/Acme Software/Beta"), l.url), qPrintable(l.url));
            if (l.kind == Leftover::Kind::receiptFiles)
                packageFolders << QString::fromLatin1(QMetaEnum::fromType<Leftover::Confidence>().valueToKey(int(l.confidence)))
                                      + QLatin1Char('|') + Paths::macPath(l.url) + QLatin1Char('|') + l.reason;
        }
        const QString alpha = QStringLiteral("/Library/Application Support/Acme Software/Alpha Engine");
        // The whole list is compared, so Alpha Engine has to be the single package find; its two
        // files must not turn up beside it. section() from field 1 on returns the full reason.
        QCOMPARE(packageFolders, QStringList{expected.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + alpha
                                             + QLatin1Char('|') + expected.section(QLatin1Char('|'), 1)});
        // The rule points into the local tree, which ends with this test.
        Leftover::setWritableCheck({});
    }

    // Crash reports are named "<executable>-<date>…"; an executable name that
    // another app's extends claims only the reports followed by a date.
    void crashReportsOfALongerExecutableName_data()
    {
        QTest::addColumn<QString>("file");
        // With "-" neither app may claim the report.
        QTest::addColumn<QString>("owner"); // "short", "long" or "-"
        QTest::newRow("date after the short name") << "Editor-2024-05-02-111111.ips" << "short";
        // This name also begins with "Editor-", but a word follows instead of a date, and the
        // longer executable name fits better.
        QTest::newRow("date after the long name") << "Editor-Pro-2024-05-02-111111.ips" << "long";
        QTest::newRow("long name, other case") << "editor-pro_2024-05-02.hang" << "long";
        QTest::newRow("underscore and date") << "Editor_2024-05-02.crash" << "short";
        // No installed executable is called Editor-Helper, so the short name may keep a report
        // without a date.
        QTest::newRow("short name and a word") << "Editor-Helper.ips" << "short";
        // The long name lacks the separator that has to follow it, and the short one steps back
        // because the longer name fits. So nobody gets the report.
        QTest::newRow("long name without separator") << "Editor-Pro.ips" << "-";
        QTest::newRow("wrong ending") << "Editor-2024-05-02.txt" << "-";
    }

    void crashReportsOfALongerExecutableName()
    {
        QFETCH(QString, file);
        QFETCH(QString, owner);
        MacTree tree;
        tree.activate();
        const QString shortPath = tree.makeApp(QStringLiteral("/Applications/Editor.app"), QStringLiteral("com.acme.editor"),
                                               QStringLiteral("1.0"), QStringLiteral("1"),
                                               {{QStringLiteral("CFBundleExecutable"), QStringLiteral("Editor")}});
        // Another vendor and identifier, so only the executable's name can link the apps to a
        // report. It is set explicitly because it differs from the bundle's name by a hyphen.
        const QString longPath = tree.makeApp(QStringLiteral("/Applications/Editor Pro.app"), QStringLiteral("org.other.pro"),
                                              QStringLiteral("1.0"), QStringLiteral("1"),
                                              {{QStringLiteral("CFBundleExecutable"), QStringLiteral("Editor-Pro")}});
        const QList<InstalledApp> all{*InstalledApp::fromBundle(shortPath), *InstalledApp::fromBundle(longPath)};
        const QString report = tree.writeFile(QStringLiteral("/Users/tester/Library/Logs/DiagnosticReports/") + file, "x");
        // Runs a full search for each app over the same list, since the longer name matters only
        // if both apps are known.
        auto claims = [&](const InstalledApp &a) {
            const QList<Leftover> found = LeftoverFinder::find(a, all);
            return std::any_of(found.cbegin(), found.cend(), [&](const Leftover &l) { return l.url == report; });
        };
        QCOMPARE(claims(all.at(0)), owner == QLatin1String("short"));
        QCOMPARE(claims(all.at(1)), owner == QLatin1String("long"));
    }

    void nameMatcher_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowsName");
        QTest::addColumn<bool>("allowsTeam");
        // The two flags say what the place searched permits: a match by name, by team or by
        // neither. The identifier counts in each case.
        QTest::addColumn<QString>("expected"); // "-" none, else confidence
        QTest::newRow("identifier with plist") << "com.example.editor.plist" << false << false << "certain";
        // A further component is fine as long as no other app's identifier covers it;
        // "com.example.editor.pro", two rows down, is covered.
        QTest::newRow("identifier with component") << "com.example.editor.helper" << false << false << "certain";
        QTest::newRow("ends with identifier") << "group.com.example.editor" << false << false << "certain";
        QTest::newRow("any case") << "COM.Example.Editor.savedState" << false << false << "certain";
        QTest::newRow("longer identifier of another app") << "com.example.editor.pro.plist" << false << false << "-";
        // Allowing names does not help either: the longer identifier of the other app settles it.
        QTest::newRow("under it, another app's longer id") << "com.example.editor.pro.cache" << true << false << "-";
        // Both flags are on, so the refusal comes from the Apple identifier alone. The next row
        // has it in the middle of the name.
        QTest::newRow("apple name") << "com.apple.editor" << true << true << "-";
        QTest::newRow("apple inside") << "x.com.apple.y" << true << true << "-";
        QTest::newRow("team prefix") << "TEAMEX1.shared" << false << true << "likely";
        QTest::newRow("team prefix where not allowed") << "TEAMEX1.shared" << true << false << "-";
        QTest::newRow("name token") << "Example Editor" << true << false << "likely";
        QTest::newRow("name token where not allowed") << "Example Editor" << false << false << "-";
        // Matches the executable's name once the .log ending is off; the app's display name does
        // not occur in it.
        QTest::newRow("executable token") << "edtr-main.log" << true << false << "likely";
        QTest::newRow("generic word") << "Support" << true << false << "-";
        QTest::newRow("short name") << "Ed" << true << false << "-";
        // The test gives the app this name as well. Two others carry it already, so it proves
        // nothing.
        QTest::newRow("shared name") << "Common Tool" << true << false << "-";
    }

    void nameMatcher()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowsName);
        QFETCH(bool, allowsTeam);
        QFETCH(QString, expected);
        const InstalledApp me = app("/A/Example Editor.app", "com.example.editor", "Example Editor",
                                    QStringLiteral("edtr-main"), QStringLiteral("TEAMEX1"));
        const QList<InstalledApp> others{app("/A/Pro.app", "com.example.editor.pro", "Common Tool"),
                                         app("/A/Mine.app", "org.x.y", "Common Tool"),
                                         app("/A/Ed.app", "org.ed.ed", "Ed")};
        MatchContext context(me, others);
        // "Common Tool" is the name of two other apps, not of `me`: give `me` that name too.
        InstalledApp shared = me;
        // Only the shared-name row uses this copy; the other rows are matched with the original
        // name.
        shared.name = QStringLiteral("Common Tool");
        const auto m = (name == QLatin1String("Common Tool") ? MatchContext(shared, others) : context)
                           .match(name, allowsName, allowsTeam);
        // No match becomes "-", so that one text column covers both outcomes.
        QCOMPARE(m ? QString::fromLatin1(QMetaEnum::fromType<Leftover::Confidence>().valueToKey(int(m->confidence)))
                   : QStringLiteral("-"),
                 expected);
    }

    void teamAndVendorNeedToBeUnique()
    {
        // Each rival shares just one trait with this app, the team or the vendor prefix, so each
        // check fails for one reason only.
        const InstalledApp me = app("/A/Me.app", "com.vendor.me", "Me App", {}, QStringLiteral("T1"));
        const InstalledApp sameTeam = app("/A/B.app", "org.other.b", "Bee App", {}, QStringLiteral("T1"));
        const InstalledApp sameVendor = app("/A/C.app", "com.vendor.c", "Sea App");
        QVERIFY(MatchContext(me, {}).teamIDIsUnique);
        QVERIFY(!MatchContext(me, {sameTeam}).teamIDIsUnique);
        QVERIFY(MatchContext(me, {}).vendorPrefixIsUnique);
        // The prefix is the first two components, "com.vendor", which com.vendor.c has too.
        QVERIFY(!MatchContext(me, {sameVendor}).vendorPrefixIsUnique);
        QCOMPARE(MatchContext(me, {}).vendorNames, QSet<QString>{"vendor"});
        // "com.ab.x" yields no vendor name, whereas "vendor" above is accepted.
        QCOMPARE(MatchContext(app("/A/x.app", "com.ab.x", "x"), {}).vendorNames, QSet<QString>{});
    }

    void launchItems_data()
    {
        QTest::addColumn<QByteArray>("body"); // the dictionary's content
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // "-" or "<confidence>:<reason start>"
        // An empty body still makes a valid dictionary; without a Label the file name takes its
        // place.
        QTest::newRow("no label: file name") << QByteArray() << "com.vendor.me.agent.plist" << "certain:Name enthält";
        // An empty argument list names no program, so BundleProgram is used. Its path is relative
        // to the bundle and counts as the app's own.
        QTest::newRow("empty arguments fall to bundle program")
            << QByteArray("<key>Label</key><string>x.y</string><key>ProgramArguments</key><array/>"
                          "<key>BundleProgram</key><string>Contents/MacOS/agent</string>")
            << "x.plist" << "certain:Startet ein Programm aus Me.app";
        // The program lies in the app, yet a com.apple label rules the item out first.
        QTest::newRow("apple label never")
            << QByteArray("<key>Label</key><string>com.apple.me</string><key>Program</key>"
                          "<string>/Applications/Me.app/Contents/MacOS/me</string>")
            << "a.plist" << "-";
        // The association is the stronger sign, although the program belongs to Other.app. It is
        // compared without regard to case.
        QTest::newRow("associated wins over another app's program")
            << QByteArray("<key>Label</key><string>z</string><key>Program</key><string>/Applications/Other.app/x</string>"
                          "<key>AssociatedBundleIdentifiers</key><array><string>COM.VENDOR.ME</string></array>")
            << "z.plist" << "certain:Ist mit com.vendor.me verknüpft";
        // A label can name another app, so the program's place overrules it here.
        QTest::newRow("label only, program of another app")
            << QByteArray("<key>Label</key><string>com.vendor.me.x</string><key>Program</key>"
                          "<string>/Applications/Other.app/x</string>")
            << "b.plist" << "-";
        // Only an array is read; label and file name give no further hint, so nothing is left to
        // match.
        QTest::newRow("associated as a single text is ignored")
            << QByteArray("<key>Label</key><string>q</string><key>AssociatedBundleIdentifiers</key>"
                          "<string>com.vendor.me</string>")
            << "q.plist" << "-";
        // The label is not below com.vendor.me but shares "com.vendor", which no other app in the
        // test uses. That is enough for "likely" only.
        QTest::newRow("vendor prefix") << QByteArray("<key>Label</key><string>com.vendor.updater</string>")
                                       << "u.plist" << "likely:Vom selben Hersteller (com.vendor)";
        // The label would fit, but a file without the .plist ending is not a launch item.
        QTest::newRow("not a plist name") << QByteArray("<key>Label</key><string>com.vendor.me</string>")
                                          << "me.txt" << "-";
        QTest::newRow("unreadable: name only") << QByteArray("garbage") << "com.vendor.me.plist" << "certain:Name enthält";
    }

    void launchItems()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        MacTree tree;
        tree.activate();
        // "garbage" is written as it stands, so that parsing fails; other bodies get the plist
        // frame around them.
        const QString path = tree.writeFile(QStringLiteral("/Library/LaunchAgents/") + file,
                                            body == "garbage" ? body
                                                              : "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                                    + body + "</dict></plist>");
        // The records hold paths inside the tree, while the plists name programs by their Mac
        // paths. The match has to bring the two together; the bundles themselves are not on disk.
        const InstalledApp me = app(tree.path("/Applications/Me.app"), "com.vendor.me", "Me App");
        const InstalledApp other = app(tree.path("/Applications/Other.app"), "org.other", "Other");
        const auto m = MatchContext(me, {other}).matchLaunchItem(path);
        const QString got = m ? QString::fromLatin1(QMetaEnum::fromType<Leftover::Confidence>().valueToKey(int(m->confidence)))
                                    + QLatin1Char(':') + m->reason
                              : QStringLiteral("-");
        // Only the start is compared, so a row may leave out the end of the reason. An expected
        // "-" still means no match, as no confidence name begins with it.
        QVERIFY2(got.startsWith(expected), qPrintable(got));
    }

    void baseEndings()
    {
        // The result is in lower case, which is what makes names comparable in any spelling.
        QCOMPARE(MatchContext::base("A.savedState"), QStringLiteral("a"));
        // Both endings go, .plist first and then .log. In the next line .log stands last and only
        // it goes: the endings come off in a fixed order and not again and again until none is
        // left.
        QCOMPARE(MatchContext::base("x.log.plist"), QStringLiteral("x"));
        QCOMPARE(MatchContext::base("x.plist.log"), QStringLiteral("x.plist"));
        QCOMPARE(MatchContext::base("c.binarycookies"), QStringLiteral("c"));
    }

    void recordRules()
    {
        MacTree tree;
        tree.activate();
        AppsFixture::installWritability(tree.root());
        tree.mkdir("/Library/LaunchDaemons");
        tree.mkdir("/Users/tester/Library/Caches/Folder");
        // A file that does not exist gets an answer too: the rule looks at the path, and this one
        // lies in the system's Library.
        QVERIFY(Leftover::needsAdmin(tree.path("/Library/LaunchDaemons/missing.plist")));
        QVERIFY(!Leftover::needsAdmin(tree.userPath("Library/Caches/missing")));
        QVERIFY(Leftover::needsAdmin(tree.path("/Library/LaunchDaemons")));
        // The checks below do not ask for rights, and the tree behind the rule ends with this
        // test.
        Leftover::setWritableCheck({});

        Leftover a;
        a.url = tree.userPath("Library/Caches/Folder");
        QVERIFY(a.isDirectory());
        // A path with nothing behind it is not a directory; the question goes to the disk and not
        // to a stored value.
        a.url += QStringLiteral("/gone");
        QVERIFY(!a.isDirectory());
        Leftover b = a;
        b.confidence = Leftover::Confidence::receipt;
        // The id depends on the place and ignores the confidence, while equality takes the
        // confidence into account.
        QCOMPARE(a.id(), b.id());
        QVERIFY(!(a == b));
        // With a package set, the id changes from the path to the package, as for the receipts in
        // the golden test.
        b.packageID = QStringLiteral("p");
        QCOMPARE(b.id(), QStringLiteral("receipt:p"));
        // Declaration order in the enum carries meaning, so moving its values changes comparisons
        // such as this one.
        QVERIFY(Leftover::Confidence::certain < Leftover::Confidence::receipt);
        // A kind added to the enum fails here first, as a reminder to look at the places that
        // treat kinds one by one.
        QCOMPARE(QMetaEnum::fromType<Leftover::Kind>().keyCount(), 14);
    }
};

} // namespace

// The search needs an application object but no windows, so the test also runs on a machine
// without a display.
QTEST_GUILESS_MAIN(TestLeftovers)
#include "tst_leftovers.moc"
