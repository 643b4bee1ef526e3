// Browser caches, AI tools and models, and privacy data.
#include "cleanup/ScannerTestSupport.h"

#include <QDir>
#include <QTest>

namespace {

using namespace CleanupScanner;

// Each test lays out a small home folder with ScanTree, asks for findings either through scan() or
// by calling a Scanners function directly, and compares titles, target counts and status. scan()
// is the longer way through the dispatcher, so several tests use both and expect equal counts,
// which shows that no finding is dropped in between. Fixtures mix folders that must be found with
// neighbours that must be left out.
class TestScannerBrowsers : public QObject
{
    Q_OBJECT

private slots:
    void chromeProfilesMakeOneFinding();
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row,
    // so the two must be renamed together.
    void browserCases_data();
    void browserCases();
    void aiTools_data();
    void aiTools();
    void aiModels();
    void privacyBrowsers();
    void privacyRecentItems();
};

namespace {

// Both prefixes are relative to the home folder and end in a slash, so names are appended
// directly. t.file() and t.dir() take them as they are; expected absolute paths go through
// t.home().
const QString kCaches = QStringLiteral("Library/Caches/");
const QString kSupport = QStringLiteral("Library/Application Support/");

} // namespace

// Checks that caches from several profiles and from both Library folders are gathered into one
// finding, while the login and settings files beside them stay out.
void TestScannerBrowsers::chromeProfilesMakeOneFinding()
{
    ScanTree t;
    // Each profile gets five folders below Caches and three below Application Support, so two
    // profiles give 2 × 8 = 16 targets, the number expected below. Changing either list changes
    // that count and the detail text.
    for (const char *profile : {"Default", "Profile 2"}) {
        for (const char *name : {"Cache", "Code Cache", "GPUCache", "DawnCache", "ShaderCache"})
            t.file(kCaches + "Google/Chrome/" + profile + '/' + name + "/data");
        for (const char *name : {"Service Worker/CacheStorage", "Service Worker/ScriptCache", "Code Cache"})
            t.file(kSupport + "Google/Chrome/" + profile + '/' + name + "/data");
        t.file(kSupport + "Google/Chrome/" + profile + "/Login Data");
        t.file(kSupport + "Google/Chrome/" + profile + "/Preferences");
    }
    // Near misses of the profile name: a lower-case first letter, and no space before the number.
    // The fixture uses "Profile 2", so "profile 1" does not fall together with a real profile on a
    // volume that ignores case.
    t.dir(kSupport + "Google/Chrome/profile 1/Cache");
    t.dir(kSupport + "Google/Chrome/Profile1/Cache");

    const QList<CleanupItem> found = scan(CleanupCategory::browserCaches, scanContext());
    QCOMPARE(found.size(), 1);
    const CleanupItem &chrome = found.first();
    QCOMPARE(chrome.title, QStringLiteral("Google Chrome"));
    QCOMPARE(chrome.targets.size(), 16);
    QCOMPARE(chrome.detail, QStringLiteral("16 Ordner · Zwischenspeicher"));
    // The slash matters: "Code Cache" also ends in "Cache" but not in "/Cache". The finding's url
    // must therefore be a folder named exactly "Cache" and lie below Caches, not Application
    // Support.
    QVERIFY(chrome.url.endsWith("/Cache") && chrome.url.startsWith(t.home(kCaches + "Google/Chrome/")));
    QCOMPARE(chrome.url, chrome.targets.first());
    QCOMPARE(chrome.status.kind, Kind::safe);
    QVERIFY(chrome.preselected);
    // No running app is passed to scanContext() here, yet the finding still carries the bundle
    // identifier of the app that has to be closed.
    QCOMPARE(chrome.requiresClosed, QStringList{"com.google.Chrome"});
    QCOMPARE(chrome.reason, QStringLiteral("Zwischenspeicher der Seiten – „Google Chrome“ legt ihn beim nächsten "
                                           "Besuch neu an. Anmeldungen und Verlauf bleiben."));
    // The count alone would not tell which folders were taken, so the paths are checked too: no
    // account data, and nothing from the profile name without a space.
    for (const QString &target : chrome.targets)
        QVERIFY(!target.contains("Login Data") && !target.contains("Preferences") && !target.contains("rofile1"));
}

// Rows for browserCases(). An expected entry reads title, number of targets and status, so
// "Arc:2:safe" is one finding with two folders that may be removed at once.
void TestScannerBrowsers::browserCases_data()
{
    QTest::addColumn<QStringList>("files");  // below the home folder
    QTest::addColumn<QStringList>("off");    // devOffTargets
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QStringList>("expected"); // "title:targets:status"

    QTest::newRow("nothing") << QStringList() << QStringList() << QStringList() << QStringList();
    QTest::newRow("Safari idle") << QStringList{kCaches + "com.apple.Safari/WebKitCache/x"} << QStringList()
                                 << QStringList() << QStringList{"Safari:1:safe"};
    QTest::newRow("Safari running") << QStringList{kCaches + "com.apple.Safari/WebKitCache/x"} << QStringList()
                                    << QStringList{"com.apple.Safari"} << QStringList{"Safari:1:blocked"};
    // Both browsers have cache files, but the identifier of the first is switched off, so only the
    // second is reported.
    QTest::newRow("Vivaldi off") << QStringList{kCaches + "Vivaldi/Default/Cache/x", kCaches + "com.apple.Safari/x"}
                                 << QStringList{"browser.vivaldi"} << QStringList() << QStringList{"Safari:1:safe"};
    // The cache folders lie directly below the browser's folder with no profile level between, and
    // both still count.
    QTest::newRow("Arc without profiles") << QStringList{kCaches + "Arc/Cache/x", kCaches + "Arc/GPUCache/y"}
                                          << QStringList() << QStringList() << QStringList{"Arc:2:safe"};
    QTest::newRow("Guest and System profiles")
        << QStringList{kCaches + "BraveSoftware/Brave-Browser/Guest Profile/Cache/x",
                       kCaches + "BraveSoftware/Brave-Browser/System Profile/Cache/y"}
        << QStringList() << QStringList() << QStringList{"Brave:2:safe"};
    // Only the first profile holds a cache2 folder. The second has just another file, and the
    // third entry is a plain file where a profile folder would be, so one target remains.
    QTest::newRow("Firefox, one profile with cache")
        << QStringList{kCaches + "Firefox/Profiles/a.default/cache2/x", kCaches + "Firefox/Profiles/b.other/times.json",
                       kCaches + "Firefox/Profiles/plainfile"}
        << QStringList() << QStringList() << QStringList{"Firefox:1:safe"};
    // The "dir:" prefix makes browserCases() create a folder without content. An empty cache
    // yields no finding at all, rather than one of size zero.
    QTest::newRow("empty cache folders") << QStringList{"dir:" + kCaches + "Microsoft Edge/Default/Cache"}
                                         << QStringList() << QStringList() << QStringList();
}

void TestScannerBrowsers::browserCases()
{
    QFETCH(QStringList, expected);
    ScanTree t;
    for (const QString &f : FETCHED(QStringList, files)) {
        if (f.startsWith("dir:"))
            t.dir(f.mid(4));
        else
            t.file(f);
    }
    // The setting is written only when the row names something, so the other rows run with it
    // unset instead of set to an empty list.
    if (!FETCHED(QStringList, off).isEmpty())
        t.set("devOffTargets", FETCHED(QStringList, off));
    const QList<CleanupItem> found = scan(CleanupCategory::browserCaches, scanContext({}, FETCHED(QStringList, running)));
    QStringList got;
    for (const CleanupItem &i : found) {
        // A status other than safe or blocked becomes "?", which no row expects, so an unforeseen
        // kind fails the comparison below.
        got << QStringLiteral("%1:%2:%3")
                   .arg(i.title)
                   .arg(i.targets.size())
                   .arg(i.status.kind == Kind::safe ? "safe" : i.status.kind == Kind::blocked ? "blocked" : "?");
        // Preselection must follow the status in both directions: a safe finding is ticked, a
        // blocked one is not.
        QCOMPARE(i.preselected, i.status.kind == Kind::safe);
        if (i.status.kind == Kind::blocked)
            QCOMPARE(i.reason, QStringLiteral("„%1“ läuft – bitte beenden.").arg(i.title));
    }
    QCOMPARE(got, expected);
}

// Rows for aiTools(). "off" and "extra" are QVariant so that an invalid value can mean "leave the
// setting unset", which differs from an empty list or a value of the wrong type.
void TestScannerBrowsers::aiTools_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QVariant>("off");
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QStringList>("expected"); // after the dispatcher: "title:targets:status"

    // Four files but three targets: the first three lie in cache folders, while settings.json is
    // user data and must not be counted.
    const QStringList claude{kSupport + "Claude/Cache/x", kSupport + "Claude/Code Cache/y",
                             kCaches + "com.anthropic.claudefordesktop/z", kSupport + "Claude/User/settings.json"};
    QTest::newRow("Claude, three folders") << claude << QVariant() << QVariant() << QStringList()
                                           << QStringList{"Claude:3:safe"};
    QTest::newRow("Cursor off") << QStringList{kSupport + "Cursor/CachedData/x", kCaches + "claude-cli-nodejs/y"}
                                << QVariant(QStringList{"ai.cursor"}) << QVariant() << QStringList()
                                << QStringList{"Claude Code:1:safe"};
    // The desktop app's identifier is in the running list, yet the command-line tool's cache stays
    // safe: the two must not block each other.
    QTest::newRow("Claude Code never runs") << QStringList{kCaches + "claude-cli-nodejs/y"} << QVariant() << QVariant()
                                            << QStringList{"com.anthropic.claudefordesktop"}
                                            << QStringList{"Claude Code:1:safe"};
    QTest::newRow("VS Code running") << QStringList{kSupport + "Code/CachedExtensionVSIXs/x"} << QVariant()
                                     << QVariant() << QStringList{"com.microsoft.VSCode"}
                                     << QStringList{"Visual Studio Code:1:blocked"};
    // Of the six entries, the number, the relative path and "/" must be ignored, which leaves
    // three folders. The expected list is empty here because aiTools() fills it in for this row.
    QTest::newRow("user folders") << QStringList{".cache/tool/Cache/x", "Projects/app/Cache/y", ".cache/tool/models/z"}
                                  << QVariant()
                                  << QVariant(QVariantList{"/Users/tester/.cache/tool/Cache", 17, "relative/Cache",
                                                           "/Users/tester/Projects/app/Cache",
                                                           "/Users/tester/.cache/tool/models", "/"})
                                  << QStringList() << QStringList();
    // A plain string where a list belongs must not disturb the scan: the built-in folder is still
    // found and nothing is added.
    QTest::newRow("extra not a list") << QStringList{kCaches + "dev.zed.Zed/x"} << QVariant()
                                      << QVariant(QStringLiteral("/x")) << QStringList() << QStringList{"Zed:1:safe"};
}

void TestScannerBrowsers::aiTools()
{
    QFETCH(QStringList, expected);
    QFETCH(QVariant, extra);
    ScanTree t;
    for (const QString &f : FETCHED(QStringList, files))
        t.file(f);
    if (FETCHED(QVariant, off).isValid())
        t.set("devOffTargets", FETCHED(QVariant, off));
    // Only a real list is rewritten. For any other type the list stays empty, the loop does
    // nothing and the original value is stored unchanged, so the wrong type reaches the scanner.
    if (extra.isValid()) {
        // Mac paths in the settings stand for the tree's home folder.
        QVariantList list = extra.typeId() == QMetaType::QVariantList ? extra.toList() : QVariantList();
        for (QVariant &v : list) {
            // The prefix with its slash is 14 characters long, so
            // "/Users/tester/.cache/tool/Cache" becomes ".cache/tool/Cache" and then a path in the
            // test tree. The number, the relative path and "/" pass through untouched.
            if (v.typeId() == QMetaType::QString && v.toString().startsWith("/Users/tester"))
                v = t.home(v.toString().mid(QStringLiteral("/Users/tester/").size()));
        }
        t.set("devExtraFolders", extra.typeId() == QMetaType::QVariantList ? QVariant(list) : extra);
    }
    const Context c = scanContext({}, FETCHED(QStringList, running));
    if (QTest::currentDataTag() == QLatin1String("user folders")) {
        // Every absolute folder in the home counts, whatever its name, and is
        // emptied (its entries are the targets); "/" is not even measured.
        const QList<CleanupItem> raw = Scanners::aiTools(c);
        QCOMPARE(titles(raw), (QStringList{"Cache", "Cache", "models"}));
        QCOMPARE(raw.first().status.kind, Kind::safe);
        QVERIFY(raw.first().preselected);
        QVERIFY(raw.first().requiresClosed.isEmpty());
        QCOMPARE(raw.first().targets, QStringList{t.home(".cache/tool/Cache/x")});
        // Each of the three folders holds one file, hence one target each. The comparison after
        // the loop then shows that the dispatcher keeps all three.
        expected = QStringList{"Cache:1:safe", "Cache:1:safe", "models:1:safe"};
    }
    QStringList got;
    for (const CleanupItem &i : scan(CleanupCategory::aiTools, c))
        got << QStringLiteral("%1:%2:%3")
                   .arg(i.title)
                   .arg(i.targets.size())
                   .arg(i.status.kind == Kind::safe ? "safe" : i.status.kind == Kind::blocked ? "blocked" : "?");
    QCOMPARE(got, expected);
}

// Model folders are offered but not ticked, since fetching them again is costly. Five places are
// prepared and four findings expected: the last folder is empty and gives none, and one title
// appears twice because its two folders are reported separately.
void TestScannerBrowsers::aiModels()
{
    ScanTree t;
    t.file(".ollama/models/blobs/sha256-1", QByteArray(10000, 'o'));
    t.file(".ollama/models/manifests/registry/x");
    t.file(".cache/huggingface/hub/models--x/blob");
    t.file(".lmstudio/models/a/b.gguf");
    t.file(kSupport + "LM Studio/models/c.gguf");
    t.dir(".cache/lm-studio/models");

    const QList<CleanupItem> found = Scanners::aiModels(scanContext());
    QCOMPARE(titles(found), (QStringList{"Ollama", "Hugging Face", "LM Studio", "LM Studio"}));
    const CleanupItem &ollama = found.first();
    QCOMPARE(ollama.url, t.home(".ollama/models"));
    QCOMPARE(ollama.detail, QStringLiteral("~/.ollama/models"));
    // The targets are the two entries inside the models folder, blobs and manifests, not the
    // folder itself.
    QCOMPARE(ollama.targets.size(), 2);
    QCOMPARE(ollama.status.kind, Kind::likely);
    QVERIFY(!ollama.preselected);
    QCOMPARE(ollama.reason, QStringLiteral("Heruntergeladene Modelle von Ollama. Sie lassen sich neu laden – je nach "
                                           "Modell sind das mehrere Gigabyte."));
    QCOMPARE(scan(CleanupCategory::aiModels, scanContext()).size(), 4);
}

// Compares the full list of titles, so the files that must give nothing are tested as well: the
// guest profile's history, the Vivaldi history and the places.sqlite of the second Firefox profile
// have no title in it.
void TestScannerBrowsers::privacyBrowsers()
{
    ScanTree t;
    t.file("Library/Safari/History.db");
    t.file("Library/Safari/History.db-wal");
    t.file("Library/Safari/Bookmarks.plist");
    for (const char *profile : {"Default", "Profile 1"}) {
        t.file(kSupport + "Google/Chrome/" + profile + "/History");
        t.file(kSupport + "Google/Chrome/" + profile + "/Network/Cookies");
    }
    t.file(kSupport + "Google/Chrome/Guest Profile/History");
    // Here the cookie file lies directly in the profile, while the profiles above keep it in a
    // Network subfolder. Both layouts must be found.
    t.file(kSupport + "Comet/Default/Cookies");
    t.file(kSupport + "Vivaldi/Default/History");
    t.file(kSupport + "Firefox/Profiles/abc.default-release/cookies.sqlite");
    t.file(kSupport + "Firefox/Profiles/plain/places.sqlite");

    const QList<CleanupItem> found = Scanners::privacy(scanContext({}, {"com.apple.Safari"}));
    QStringList names = titles(found);
    // The first place is checked before sorting, because sort() destroys the order. mid() also
    // copes with an empty list, so a scan without findings fails the comparison instead of reading
    // past the end.
    QCOMPARE(names.mid(0, 1), QStringList{"Safari – Verlauf"});
    names.sort();
    // Seven titles: four from two profiles with history and cookies each, and three single ones.
    // In "abc.default-release" only the part after the dot is shown as the profile name.
    QCOMPARE(names, (QStringList{"Comet – Cookies", "Firefox (default-release) – Cookies",
                                 "Google Chrome (Default) – Cookies", "Google Chrome (Default) – Verlauf",
                                 "Google Chrome (Profile 1) – Cookies", "Google Chrome (Profile 1) – Verlauf",
                                 "Safari – Verlauf"}));
    const CleanupItem &safari = found.first();
    // The database and its "-wal" companion form one finding and go together; the bookmarks file
    // next to them is not counted.
    QCOMPARE(safari.targets.size(), 2);
    QCOMPARE(safari.status, CleanupItem::Status::blocked("„Safari“ läuft – bitte beenden."));
    QCOMPARE(safari.requiresClosed, QStringList{"com.apple.Safari"});
    QCOMPARE(safari.detail, QStringLiteral("~/Library/Safari"));

    // The pointer is used without a null check because the comparison of titles above has already
    // proved that this one exists.
    const CleanupItem *cookies = findingTitled(found, "Google Chrome (Default) – Cookies");
    QCOMPARE(cookies->detail, QStringLiteral("~/Library/Application Support/Google/Chrome/Default/Network"));
    QCOMPARE(cookies->status.kind, Kind::likely);
    QVERIFY(!cookies->preselected);
    QCOMPARE(cookies->reason, QStringLiteral("Anmeldungen und Website-Einstellungen – du wirst bei Websites abgemeldet."));

    // Every target passes the guard: nothing is lost in the dispatcher.
    QCOMPARE(scan(CleanupCategory::privacy, scanContext({}, {"com.apple.Safari"})).size(), found.size());
    // The same tree, with the last argument of scanContext() set to false, must give no privacy
    // finding at all.
    QVERIFY(scan(CleanupCategory::privacy, scanContext({}, {}, {}, false)).isEmpty());
}

// The lists of recent items are grouped into two findings: one for the two files directly in the
// shared folder, one for the per-app document lists.
void TestScannerBrowsers::privacyRecentItems()
{
    ScanTree t;
    const QString shared = kSupport + "com.apple.sharedfilelist/";
    t.file(shared + "com.apple.LSSharedFileList.RecentServers.sfl3");
    t.file(shared + "com.apple.LSSharedFileList.RecentHosts.sfl2");
    // Five files, three expected targets: the names differ in their ending, and not all of them
    // may be taken as a list. The number of apps in the detail text must match the target count.
    for (const char *name : {"com.a.sfl3", "com.b.sfl3", "com.c.sfl2", "com.d.SFL3", "com.e.plist"})
        t.file(shared + "com.apple.LSSharedFileList.ApplicationRecentDocuments/" + name);

    const QList<CleanupItem> found = Scanners::privacy(scanContext());
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).title, QStringLiteral("„Benutzte Objekte“ im Apple-Menü"));
    QCOMPARE(found.at(0).detail, QStringLiteral("Zuletzt benutzte Server"));
    QCOMPARE(found.at(0).targets.size(), 2);
    // The prefix ends in a slash for joining, but the finding's url has none, so the last
    // character is cut off before comparing.
    QCOMPARE(found.at(0).url, t.home(shared.chopped(1)));
    QCOMPARE(found.at(1).title, QStringLiteral("„Zuletzt benutzt“ in Apps"));
    QCOMPARE(found.at(1).detail, QStringLiteral("Listen zuletzt geöffneter Dokumente (3 Apps)"));
    QCOMPARE(found.at(1).targets.size(), 3);
    QCOMPARE(scan(CleanupCategory::privacy, scanContext()).size(), 2);
}

} // namespace

// Provides main() with a QCoreApplication, so the tests run without a window system.
QTEST_GUILESS_MAIN(TestScannerBrowsers)
#include "tst_scanner_browsers.moc"
