/*
 * Tests DiskImages, which finds attached disk images holding an app, detaches them, collects
 * matching downloads and moves files to the Trash. Nothing touches the real hdiutil: init() builds
 * a fresh MacTree for each test and activates it, and installHdiutil() puts a shell script in the
 * tool's place that answers from prepared files. A test that needs answers has to call
 * installHdiutil() before DiskImages; without it the tool is absent, which one test uses on
 * purpose. MacTree records the script's calls, so tests can also check the arguments.
 */
#include "DiskImages.h"
#include "MacTree.h"
#include "Paths.h"
#include "WaitingWork.h"

#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace {

// Used both to install the script and to look up its calls, so the two cannot drift apart.
const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");

// Leaves the plist element open; whoever adds the content also has to add the closing tag.
QByteArray plistHeader()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
}

// One image of `hdiutil info -plist` as the tool prints it: a partition-map
// entity without mount point and one volume entity per mount point.
QByteArray imageEntry(const QString &imagePath, const QStringList &mountPoints)
{
    QByteArray x = "\t\t<dict>\n"
                   "\t\t\t<key>autodiskmount</key>\n\t\t\t<true/>\n"
                   "\t\t\t<key>blockcount</key>\n\t\t\t<integer>409600</integer>\n"
                   "\t\t\t<key>blocksize</key>\n\t\t\t<integer>512</integer>\n"
                   "\t\t\t<key>diskimages2</key>\n\t\t\t<true/>\n"
                   "\t\t\t<key>hdid-pid</key>\n\t\t\t<integer>812</integer>\n"
                   "\t\t\t<key>image-encrypted</key>\n\t\t\t<false/>\n";
    // An empty path leaves the key out instead of writing an empty string, which stands for an
    // image whose file is not told. Paths are escaped because a & or < would break the XML.
    if (!imagePath.isEmpty())
        x += "\t\t\t<key>image-path</key>\n\t\t\t<string>" + imagePath.toHtmlEscaped().toUtf8() + "</string>\n";
    x += "\t\t\t<key>image-type</key>\n\t\t\t<string>UDIF read-only compressed (zlib)</string>\n"
         "\t\t\t<key>owner-uid</key>\n\t\t\t<integer>501</integer>\n"
         "\t\t\t<key>removable</key>\n\t\t\t<true/>\n"
         "\t\t\t<key>system-entities</key>\n\t\t\t<array>\n"
         "\t\t\t\t<dict>\n"
         "\t\t\t\t\t<key>content-hint</key>\n\t\t\t\t\t<string>GUID_partition_scheme</string>\n"
         "\t\t\t\t\t<key>dev-entry</key>\n\t\t\t\t\t<string>/dev/disk4</string>\n"
         "\t\t\t\t\t<key>potentially-mountable</key>\n\t\t\t\t\t<false/>\n"
         "\t\t\t\t\t<key>unmapped-content-hint</key>\n\t\t\t\t\t<string>GUID_partition_scheme</string>\n"
         "\t\t\t\t</dict>\n";
    // Numbers the volumes within one image: two mount points become disk4s1 and disk4s2. Each
    // image starts again at disk4, so tests can tell images apart only by file and mount point,
    // not by device.
    int slice = 1;
    for (const QString &m : mountPoints) {
        x += "\t\t\t\t<dict>\n"
             "\t\t\t\t\t<key>content-hint</key>\n\t\t\t\t\t<string>Apple_HFS</string>\n"
             "\t\t\t\t\t<key>dev-entry</key>\n\t\t\t\t\t<string>/dev/disk4s" + QByteArray::number(slice++) + "</string>\n"
             "\t\t\t\t\t<key>mount-point</key>\n\t\t\t\t\t<string>" + m.toHtmlEscaped().toUtf8() + "</string>\n"
             "\t\t\t\t\t<key>potentially-mountable</key>\n\t\t\t\t\t<true/>\n"
             "\t\t\t\t\t<key>unmapped-content-hint</key>\n\t\t\t\t\t<string>48465300-0000-11AA-AA11-00306543ECAC</string>\n"
             "\t\t\t\t\t<key>volume-kind</key>\n\t\t\t\t\t<string>hfs</string>\n"
             "\t\t\t\t</dict>\n";
    }
    x += "\t\t\t</array>\n"
         "\t\t\t<key>writeable</key>\n\t\t\t<false/>\n"
         "\t\t</dict>\n";
    return x;
}

// Takes entries already built by imageEntry(), simply joined together. Empty input gives an empty
// images list, not a missing key.
QByteArray infoPlist(const QByteArray &images)
{
    return plistHeader() + "<dict>\n"
           "\t<key>framework</key>\n\t<string>671.140.2</string>\n"
           "\t<key>images</key>\n\t<array>\n" + images + "\t</array>\n"
           "\t<key>revision</key>\n\t<string>671.140.2</string>\n"
           "\t<key>vendor</key>\n\t<string>Apple</string>\n"
           "</dict>\n</plist>\n";
}

// The value is the name of the element: "true" becomes <true/>. A null pointer leaves the key out,
// for an answer that does not say whether the image is encrypted.
QByteArray encryptedPlist(const char *value)
{
    QByteArray x = plistHeader() + "<dict>\n\t<key>blocksize</key>\n\t<integer>512</integer>\n";
    if (value)
        x += "\t<key>encrypted</key>\n\t<" + QByteArray(value) + "/>\n";
    x += "\t<key>uuid</key>\n\t<string>0B2C7E0E-1B0A-4E52-8C1B-8C3C5E2A1F40</string>\n</dict>\n</plist>\n";
    return x;
}

// Sets only the time: the file has to be open for that, and ReadWrite does not empty it. A QVERIFY
// that fails here marks the test as failed but leaves just this function, not the calling test.
void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class TestDiskImages : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    // Folder inside the tree with the prepared answers. It is set by installHdiutil() and goes
    // away with m_tree.
    QString m_dataDir;

    // hdiutil that answers "info" with `info` and "isencrypted" per image name.
    void installHdiutil(const QByteArray &info, int infoStatus = 0)
    {
        m_dataDir = m_tree->mkdir(QStringLiteral("/hdiutil-data"));
        auto put = [&](const QString &name, const QByteArray &content) {
            QFile f(m_dataDir + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        put(QStringLiteral("info"), info);
        put(QStringLiteral("enc"), encryptedPlist("true"));
        put(QStringLiteral("plain"), encryptedPlist("false"));
        put(QStringLiteral("nokey"), encryptedPlist(nullptr));
        // The script puts this path in single quotes, so spaces are fine but the path must not
        // contain an apostrophe.
        const QByteArray d = m_dataDir.toUtf8();
        // The image is the third argument, after isencrypted and -plist, and its ending picks the
        // answer: /x/enc.dmg gets the file enc, an unknown name gets an error and status 1. The
        // image itself need not exist. info prints its list even with a failing status, and detach
        // reports success without unmounting anything.
        m_tree->fakeToolScript(kHdiutil,
                               "case \"$1\" in\n"
                               "info) cat '" + d + "/info'; exit " + QByteArray::number(infoStatus) + " ;;\n"
                               "isencrypted) case \"$3\" in\n"
                               "  *enc.dmg) cat '" + d + "/enc' ;;\n"
                               "  *plain.dmg) cat '" + d + "/plain' ;;\n"
                               "  *nokey.dmg) cat '" + d + "/nokey' ;;\n"
                               "  *garbage.dmg) echo 'hdiutil: isencrypted: garbage' ;;\n"
                               "  *) echo 'hdiutil: isencrypted failed - No such file or directory' >&2; exit 1 ;;\n"
                               "  esac ;;\n"
                               "detach) exit 0 ;;\n"
                               "esac\n");
    }

private slots:
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        // Has to come before any use of DiskImages, so that its paths lead into this tree and not
        // to the real system.
        m_tree->activate();
        // The apps lie at different depths on purpose: Foo at the top of its volume, Bar one
        // folder down, Deep two folders down. Other is installed and can be reached from the Foo
        // volume only through the link.
        m_tree->makeApp(QStringLiteral("/Volumes/Foo Tool/Foo Tool.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
        m_tree->symlink(m_tree->path(QStringLiteral("/Applications")), QStringLiteral("/Volumes/Foo Tool/Applications"));
        m_tree->makeApp(QStringLiteral("/Volumes/Bar/Install/Bar.app"), QStringLiteral("com.example.bar"), QStringLiteral("1.0"));
        m_tree->makeApp(QStringLiteral("/Volumes/Deep/a/b/Deep.app"), QStringLiteral("com.example.deep"), QStringLiteral("1.0"));
        m_tree->makeApp(QStringLiteral("/Applications/Other.app"), QStringLiteral("com.example.other"), QStringLiteral("1.0"));
    }

    // Removes the tree after each test, also after a failed one, so that no files or recorded
    // calls reach the next.
    void cleanup() { m_tree.reset(); }

    void imagesHoldingAnApp()
    {
        const QString fooImage = m_tree->userPath(QStringLiteral("Downloads/Foo Tool.dmg"));
        const QString barImage = m_tree->path(QStringLiteral("/private/tmp/Bar.dmg"));
        // Four images: one mounted outside /Volumes, Foo with a known file, Bar with one mount
        // point outside /Volumes and one inside, and Deep, whose app lies too far down.
        installHdiutil(infoPlist(imageEntry(QString(), {m_tree->path(QStringLiteral("/private/var/folders/x/mnt"))})
                                 + imageEntry(fooImage, {m_tree->path(QStringLiteral("/Volumes/Foo Tool"))})
                                 + imageEntry(barImage, {m_tree->path(QStringLiteral("/private/tmp/elsewhere")),
                                                         m_tree->path(QStringLiteral("/Volumes/Bar"))})
                                 + imageEntry(QString(), {m_tree->path(QStringLiteral("/Volumes/Deep"))})));

        const QList<DiskImages::AttachedImage> foo = DiskImages::images(QStringLiteral("com.example.foo"));
        QCOMPARE(foo.size(), 1);
        QCOMPARE(foo.first().file, std::optional<QString>(fooImage));
        QCOMPARE(foo.first().mounts, QStringList{m_tree->path(QStringLiteral("/Volumes/Foo Tool"))});

        // One folder down is found; mount points outside /Volumes are not kept.
        const QList<DiskImages::AttachedImage> bar = DiskImages::images(QStringLiteral("com.example.bar"));
        QCOMPARE(bar.size(), 1);
        QCOMPARE(bar.first().mounts, QStringList{m_tree->path(QStringLiteral("/Volumes/Bar"))});

        QVERIFY(DiskImages::images(QStringLiteral("com.example.deep")).isEmpty()); // two levels down
        // The image's "Applications" link leads to the installed apps, not into the image.
        QVERIFY(DiskImages::images(QStringLiteral("com.example.other")).isEmpty());

        // The answer is parsed as a property list, so the -plist argument is part of what is
        // tested.
        QCOMPARE(m_tree->calls(kHdiutil).first(), (QStringList{"info", "-plist"}));
    }

    void fifoInAnImageDoesNotBlock()
    {
        const QString volume = m_tree->path(QStringLiteral("/Volumes/Foo Tool"));
        m_tree->mkdir(QStringLiteral("/Volumes/Foo Tool/Trap.app/Contents"));
        const QString fifo = volume + QStringLiteral("/Trap.app/Contents/Info.plist");
        // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does
        // here. Code that opens Info.plist without looking at the file type first would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        installHdiutil(infoPlist(imageEntry(QString(), {volume})));
        // Runs on another thread so that this one can watch the time. No bundle has this
        // identifier, so no early match can spare the search from meeting Trap.app.
        QFuture<int> found = WaitingWork::run([] { return int(DiskImages::images(QStringLiteral("com.example.none")).size()); });
        // Far beyond a loaded machine's slowness: only a reader stuck on the FIFO stays.
        QDeadlineTimer deadline(60000);
        while (!found.isFinished() && !deadline.hasExpired())
            QThread::msleep(10);
        // Remembered before the reader is released, because afterwards the search would finish and
        // look as if it had never been stuck.
        const bool blocked = !found.isFinished();
        // Opening the write end lets the waiting open return, and closing it gives the reader an
        // end of file.
        if (blocked) {
            // Release the reader, so that the test can end.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            ::close(fd);
        }
        // Checked only after the release, as a failure leaves the test at once and would otherwise
        // leave a thread hanging.
        QVERIFY2(!blocked, "reading a bundle on the image blocked on a FIFO");
        QCOMPARE(found.result(), 0);
    }

    void unusableInfoGivesNothing_data()
    {
        // Data functions run before init(), while m_tree is still null, so the rows cannot ask the
        // tree for paths.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("status");
        // The list itself is well formed here and only the exit status is wrong. The other rows
        // end with status 0 and differ in the content.
        QTest::newRow("tool fails") << infoPlist(imageEntry(QString(), {QStringLiteral("/Volumes/Foo Tool")})) << 1;
        QTest::newRow("not a property list") << QByteArray("hdiutil: info: failed") << 0;
        QTest::newRow("top level is a list") << plistHeader() + "<array/>\n</plist>\n" << 0;
        QTest::newRow("no images") << infoPlist(QByteArray()) << 0;
    }

    void unusableInfoGivesNothing()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        installHdiutil(output, status);
        QVERIFY(DiskImages::images(QStringLiteral("com.example.foo")).isEmpty());
        // This question rests on the same list, so without a usable answer nothing counts as
        // running from an image.
        QVERIFY(!DiskImages::routineStillRunning(QStringLiteral("com.example.foo"), {}));
    }

    void missingToolGivesNothing()
    {
        QVERIFY(DiskImages::images(QStringLiteral("com.example.foo")).isEmpty());
        // No answer counts as encrypted. With the script installed this same name would be
        // reported as not encrypted.
        QVERIFY(DiskImages::isEncrypted(m_tree->path(QStringLiteral("/x/plain.dmg"))));
    }

    void cleanUpDetachesAndCollects()
    {
        // Taken before the files are written, so the two left with their own time are newer than
        // it.
        const QDateTime since = QDateTime::currentDateTimeUtc();
        const QString image = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Foo Tool.dmg"), "img");
        const QString update = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Foo-Tool_2.DMG"), "u");
        const QString dayOld = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/FooTool 1.9.dmg"), "u");
        const QString twoDays = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/FooTool-old.dmg"), "u");
        // The next three must not be collected: the name stands in the middle of a longer word, is
        // a different one, or has another file ending.
        m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/megafootool.dmg"), "u");
        m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/notes.dmg"), "u");
        m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Foo Tool.zip"), "u");
        // One file lies 23 hours before the given time and is still taken, the other 48 hours
        // before and is not. A download may thus be somewhat older than the moment asked for.
        setModified(dayOld, since.addSecs(-23 * 3600));
        setModified(twoDays, since.addSecs(-2 * 86400));
        // The second image holds another app, so neither its file nor its mount point may be
        // touched.
        installHdiutil(infoPlist(imageEntry(image, {m_tree->path(QStringLiteral("/Volumes/Foo Tool"))})
                                 + imageEntry(m_tree->path(QStringLiteral("/private/tmp/gone.dmg")),
                                              {m_tree->path(QStringLiteral("/Volumes/Bar"))})));

        QStringList files = DiskImages::cleanUp(QStringLiteral("com.example.foo"), QStringLiteral("Foo Tool"), since);
        QCOMPARE(files.first(), image); // the image's own file first, and only once
        // Only the first place is fixed; the order of the remaining files is left open, so both
        // lists are sorted before comparing.
        files.sort();
        QStringList expected{image, update, dayOld};
        expected.sort();
        QCOMPARE(files, expected);

        const QList<QStringList> calls = m_tree->calls(kHdiutil);
        QVERIFY(calls.contains(QStringList{"detach", m_tree->path(QStringLiteral("/Volumes/Foo Tool")), "-quiet"}));
        // The image of Bar stays attached, although it was in the same list.
        QVERIFY(!calls.contains(QStringList{"detach", m_tree->path(QStringLiteral("/Volumes/Bar")), "-quiet"}));
    }

    void cleanUpWithoutImages()
    {
        installHdiutil(infoPlist(QByteArray()));
        // Nothing is attached here, so this file can only be found by its name in Downloads.
        const QString update = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Foo Tool 2.0.dmg"), "u");
        QCOMPARE(DiskImages::cleanUp(QStringLiteral("com.example.foo"), QStringLiteral("Foo Tool"),
                                     QDateTime::currentDateTimeUtc()),
                 QStringList{update});
        // Too short a name finds nothing.
        m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Go.dmg"), "u");
        QVERIFY(DiskImages::downloads(QStringLiteral("Go"), QDateTime::currentDateTimeUtc()).isEmpty());
    }

    void nameMatches_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("matches");

        // Letter case and separators do not count: both names come down to diskutility2.
        QTest::newRow("separators differ") << "Disk Utility 2" << "Disk-Utility_2.DMG" << true;
        QTest::newRow("whole name") << "Notes" << "Notes.dmg" << true;
        QTest::newRow("name with version") << "Notes" << "Notes-2.1.dmg" << true;
        QTest::newRow("word inside") << "Notes" << "Apple Notes Installer.dmg" << true;
        // A capital after a small letter starts a new word, so Notes is found here. The next row
        // has the same letters without the capital, and there it is just part of a word.
        QTest::newRow("camel-case word") << "Notes" << "ReleaseNotes.dmg" << true;
        QTest::newRow("substring of a word") << "Notes" << "releasenotes.dmg" << false;
        // The end matters as well: after Notes the word goes on with a small letter, so it is
        // another name.
        QTest::newRow("word starts with name") << "Notes" << "Notesbook.dmg" << false;
        QTest::newRow("other name") << "Disk Utility 2" << "notes.dmg" << false;
        QTest::newRow("written together") << "Google Chrome" << "googlechrome.dmg" << true;
        QTest::newRow("camel case joined") << "Google Chrome" << "GoogleChrome.dmg" << true;
        // A digit right after the last letter ends the word, so the version need not be set apart.
        QTest::newRow("version glued on") << "Firefox" << "Firefox120.0.dmg" << true;
        // Both letters at the boundary are capitals. The word starts at the E because a small
        // letter follows it, which splits the name into HTML and Editor.
        QTest::newRow("acronym then word") << "Editor" << "HTMLEditor.dmg" << true;
        QTest::newRow("digits of name") << "1Password 7" << "1Password-7.4.dmg" << true;
        // The 2 of the name must not match the first digit of 23. In the row above, the 7 is
        // followed by a dot, so the number ends there and the name matches.
        QTest::newRow("digit continues") << "Tool 2" << "Tool 23.dmg" << false;
        QTest::newRow("case-insensitive") << "iTerm" << "ITERM-3.5.dmg" << true;
        // An umlaut is not spelled out for the comparison: ü and ue remain different.
        QTest::newRow("umlaut") << "Übersetzer" << "uebersetzer.dmg" << false;
        QTest::newRow("umlaut kept") << "Übersetzer" << "Übersetzer 1.2.dmg" << true;
        // The same letter can be one character or a U followed by U+0308. Both sides are brought
        // to one form, so the next row tests it the other way round.
        QTest::newRow("umlaut decomposed in the file name")
            << "Übersetzer" << QString::fromUtf8("U\u0308bersetzer 1.2.dmg") << true;
        QTest::newRow("umlaut decomposed in the app name")
            << QString::fromUtf8("U\u0308bersetzer") << "Übersetzer-1.2.dmg" << true;
        QTest::newRow("too short") << "Go" << "Go.dmg" << false;
        // A name without letters or digits gives nothing to search for and matches no file, not
        // even the one named just like it.
        QTest::newRow("punctuation only") << "+++" << "+++.dmg" << false;
    }

    void nameMatches()
    {
        QFETCH(QString, app);
        QFETCH(QString, file);
        QFETCH(bool, matches);
        QCOMPARE(DiskImages::nameMatches(app, file), matches);
    }

    void normalized()
    {
        QCOMPARE(DiskImages::normalized(QStringLiteral("Disk Utility 2")), QStringLiteral("diskutility2"));
        // Hyphen, underscore, dot, space and brackets are dropped and capitals made small, which
        // leaves abcde.
        QCOMPARE(DiskImages::normalized(QStringLiteral("A-B_c.d (e)")), QStringLiteral("abcde"));
        // The u and the combining mark become one character, so the result equals a ü typed as a
        // single letter.
        QCOMPARE(DiskImages::normalized(QString::fromUtf8("Gru\u0308n")), QStringLiteral("grün"));
    }

    void encryption_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("encrypted");
        // Only a clear answer of false counts as not encrypted. A missing key, unreadable output
        // and a failing tool are all treated like an encrypted image.
        QTest::newRow("encrypted") << "/x/enc.dmg" << true;
        QTest::newRow("not encrypted") << "/x/plain.dmg" << false;
        QTest::newRow("no answer key") << "/x/nokey.dmg" << true;
        QTest::newRow("no property list") << "/x/garbage.dmg" << true;
        QTest::newRow("tool fails") << "/x/missing.dmg" << true;
    }

    void encryption()
    {
        QFETCH(QString, image);
        QFETCH(bool, encrypted);
        installHdiutil(infoPlist(QByteArray()));
        // No file is created at this path, because the script decides by the name alone.
        const QString path = m_tree->path(image);
        QCOMPARE(DiskImages::isEncrypted(path), encrypted);
        // Also fixes the order of the arguments, on which the script relies when it reads the
        // image as the third one.
        QCOMPARE(m_tree->calls(kHdiutil).last(), (QStringList{"isencrypted", "-plist", path}));
    }

    void routineStillRunning()
    {
        const QString foo = m_tree->path(QStringLiteral("/Volumes/Foo Tool"));
        // Only the Foo volume is attached. The checks below vary the running apps and, in the last
        // one, the app asked about.
        installHdiutil(infoPlist(imageEntry(QString(), {foo})));
        using App = DiskImages::RunningApp;
        // The Finder is neither an installer nor started from the image, so it must not count.
        const App finder{QStringLiteral("com.apple.finder"), m_tree->path(QStringLiteral("/System/Library/CoreServices/Finder.app")), {}};
        QVERIFY(!DiskImages::routineStillRunning(QStringLiteral("com.example.foo"), {finder}));
        // The installer counts by its identifier alone; neither its bundle nor its executable is
        // given, let alone on the image.
        QVERIFY(DiskImages::routineStillRunning(QStringLiteral("com.example.foo"),
                                                {finder, App{QStringLiteral("com.apple.installer"), {}, {}}}));
        // Started from the image: by bundle or by executable.
        QVERIFY(DiskImages::routineStillRunning(QStringLiteral("com.example.foo"),
                                                {App{QStringLiteral("com.example.foo"), foo + QStringLiteral("/Foo Tool.app"), {}}}));
        // A helper without identifier or bundle is recognized by the path of its executable.
        QVERIFY(DiskImages::routineStillRunning(QStringLiteral("com.example.foo"),
                                                {App{{}, {}, foo + QStringLiteral("/Install Helper")}}));
        // A mount point only matches as a whole folder name.
        QVERIFY(!DiskImages::routineStillRunning(QStringLiteral("com.example.foo"),
                                                 {App{{}, foo + QStringLiteral(" 2/Foo Tool.app"), {}}}));
        // The image of another app does not count.
        QVERIFY(!DiskImages::routineStillRunning(QStringLiteral("com.example.bar"),
                                                 {App{{}, foo + QStringLiteral("/Foo Tool.app"), {}}}));
    }

    void runningApplicationsFromProcessList()
    {
        const QString app = m_tree->makeApp(QStringLiteral("/Volumes/Foo Tool/Sleeper.app"), QStringLiteral("com.example.sleeper"),
                                            QStringLiteral("1.0"));
        const QString exe = app + QStringLiteral("/Contents/MacOS/Sleeper");
        // QFile::copy does not replace an existing file, so the executable made by makeApp() has
        // to go first. A copy of sleep gives a real process that stays alive long enough to be
        // listed.
        QFile::remove(exe);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcess p;
        p.start(exe, {QStringLiteral("30")});
        QVERIFY(p.waitForStarted());
        // The list has to be taken while the process runs; the 30 seconds leave time for that.
        const QList<DiskImages::RunningApp> running = DiskImages::runningApplications();
        // Ended before the check, so that a failing QVERIFY does not leave the process behind.
        p.kill();
        p.waitForFinished();
        // The process was started with nothing but its path, so the identifier and the bundle
        // folder must have been worked out from there.
        QVERIFY(running.contains(DiskImages::RunningApp{QStringLiteral("com.example.sleeper"), app, exe}));
    }

    void trashReportsWhatStayed()
    {
        const QString a = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/a.dmg"), "a");
        const QString gone = m_tree->userPath(QStringLiteral("Downloads/gone.dmg"));
        const QString b = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/b.dmg"), "b");
        // The missing file stands in the middle: it is reported, and b after it still has to reach
        // the Trash.
        QCOMPARE(DiskImages::trash({a, gone, b}), QStringList{gone});
        QVERIFY(!QFile::exists(a));
        QVERIFY(QFile::exists(Paths::userTrash() + QStringLiteral("/a.dmg")));
        QVERIFY(QFile::exists(Paths::userTrash() + QStringLiteral("/b.dmg")));
    }

    // Trashing what an update recorded days before: only the very file
    // recorded goes. A newer download under the same name, the file written
    // again, or a folder in its place stays where it is, said as changed.
    void trashTakesOnlyTheFileRecorded_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("moved");
        // An empty change leaves the file alone. This is the only row in which it may move.
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("newer download of the same name") << "replace" << false;
        QTest::newRow("written again in place") << "rewrite" << false;
        QTest::newRow("a folder now") << "folder" << false;
    }
    void trashTakesOnlyTheFileRecorded()
    {
        QFETCH(QString, change);
        QFETCH(bool, moved);
        const QString file = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Foo Tool 2.0 ä.dmg"), "alt");
        // Taken before the change below, just as an update would have recorded it earlier.
        const std::optional<ItemIdentity> seen = ItemIdentity::at(file);
        QVERIFY(seen);
        if (change == "replace") {
            // As a browser finishes a download: a new file renamed over the name.
            const QString part = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Foo Tool 2.0 ä.dmg.part"), "neu");
            QVERIFY(::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) == 0);
        } else if (change == "rewrite") {
            // Appending keeps the same file on disk and only grows it from 3 to 6 bytes. An
            // identity made of the file number alone would not notice.
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            QVERIFY(f.write("neu") == 3);
        } else if (change == "folder") {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file));
        }
        const DiskImages::Trashed result = DiskImages::trash(QList<DiskImages::SeenFile>{{file, *seen}});
        // A changed file is listed apart from one that could not be moved, so stayed is empty in
        // all four rows.
        QVERIFY(result.stayed.isEmpty());
        QCOMPARE(result.changed, moved ? QStringList() : QStringList{file});
        // Together with the next check: the item is either at its old place or in the Trash, never
        // in both or in neither.
        QCOMPARE(QFileInfo::exists(file), !moved);
        QCOMPARE(QFileInfo::exists(Paths::userTrash() + QStringLiteral("/Foo Tool 2.0 ä.dmg")), moved);
    }
};

} // namespace

// Nothing here opens a window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestDiskImages)
#include "tst_diskimages.moc"
