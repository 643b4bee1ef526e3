// The real remover program, run as Quorvel starts it, over small scripts:
// its result line, its arguments to the shell, its end, and what close()
// deletes. Every run passes "--auto-ok 0" unless it must stay open.

#include "fixtures/BuildTree.h"
#include "TestFolder.h"
#include "helper/TreeSnapshot.h"
#include "FdWalk.h"
#include "OwnFolder.h"
#include "VolumeBounds.h"
#include "support/MountCases.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace tst_remover {

QString resources() { return BuildTree::bundle() + QStringLiteral("/Contents/Resources"); }
QString removerBundle() { return resources() + QStringLiteral("/Quorvel Entfernen.app"); }
QString exeIn(const QString &bundle) { return bundle + QStringLiteral("/Contents/MacOS/QuorvelRemover"); }
// toUpper() binds to the UUID alone, since QUuid writes lower-case letters and the prefix must
// keep its mixed case. A new UUID per call keeps two folders of one test apart, as in
// closeAndLinks().
QString uuidName() { return QStringLiteral("Quorvel-Entfernen-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// These are compared byte for byte with the remover's output, so this source must stay UTF-8: "ä"
// is two bytes here and two in the pipe.
const QByteArray completeDe = "Quorvel wurde vollständig von diesem Mac entfernt.";
const QByteArray cancelledDe = "Das Entfernen wurde abgebrochen. Bitte erneut versuchen.";
const QByteArray incompleteDe = "Aufruf unvollständig – nichts verändert.";
// The line feed belongs to the expected value. A result line without its end, or a second line
// after it, therefore fails the comparison too.
QByteArray result(const char *word, const QByteArray &text) { return "ERGEBNIS " + QByteArray(word) + " – " + text + "\n"; }

// A copy of the remover in a hand-over folder, as the app makes it.
struct Handover
{
    QString folder;
    QString exe;
    // Only the path: handOver() does not create the script, so a test has to write it before the
    // run.
    QString script;
};

// Makes one folder level only, so the parent must exist and the name must be free. On failure the
// returned Handover is empty, which callers detect by an empty exe.
Handover handOver(const QString &parent, const QString &name, mode_t mode = 0700)
{
    Handover h;
    h.folder = parent + QLatin1Char('/') + name;
    // mkdir() takes the umask off the mode, chmod() does not. With a umask of 077, 0755 would
    // become 0700 and the "open to others" row would test a folder the remover may delete.
    if (::mkdir(QFile::encodeName(h.folder).constData(), mode) != 0
        || ::chmod(QFile::encodeName(h.folder).constData(), mode) != 0)
        return {};
    const QString bundle = h.folder + QStringLiteral("/Quorvel Entfernen.app");
    // "-a" keeps file modes and links, so the copied program stays executable. execute() waits for
    // cp, and a cp that cannot start gives a negative value, which also counts as failure here.
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), removerBundle(), bundle}) != 0)
        return {};
    h.exe = exeIn(bundle);
    h.script = h.folder + QStringLiteral("/uninstall_quorvel.sh");
    return h;
}

// Replaces an existing file and sets no executable bit; the remover hands the path to the shell as
// an argument. The last line feed ends the body's last command, not its output, so a body can
// still print an unfinished line.
bool writeScript(const QString &path, const QByteArray &body)
{
    // The file is closed when f goes out of scope, so the text is on disk before a caller starts
    // the remover.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("#!/bin/zsh\n" + body + "\n");
    return true;
}

// A home and a temporary folder of the test's own, for the remover's end.
struct Place
{
    // Must stay the first member: members are initialised in the order they are declared, and home
    // and temp are built from its path. Its destructor deletes the tree, so a Place has to outlive
    // the processes that use it.
    QTemporaryDir dir;
    const bool made = TestFolder::requireMade(dir, "the remover's place");
    QString home = dir.path() + QStringLiteral("/home");
    QString temp = dir.path() + QStringLiteral("/tmp");
    Place()
    {
        // mkpath() makes the missing parents as well, so this line also creates home itself.
        QDir().mkpath(home + QStringLiteral("/Library"));
        // mkpath() leaves the mode to the umask, so the temporary folder gets its 0700 in a step
        // of its own.
        QDir().mkpath(temp);
        ::chmod(QFile::encodeName(temp).constData(), 0700);
    }
    // Starts from the system's environment so that PATH still leads to zsh, then turns the
    // variables that name a place towards this folder. Without HOME and TMPDIR the remover would
    // clean up in the real home and temporary folder of whoever runs the tests.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("TMPDIR"), temp);
        // Lets the remover's window exist on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A value set in the calling shell would otherwise reach the remover and make the result
        // depend on who runs the test.
        env.remove(QStringLiteral("QUORVEL_ROOT"));
        return env;
    }
};

struct Run
{
    QByteArray out;
    // Means something only when ended is true; after a kill there is no proper exit status to
    // compare.
    int exitCode = -1;
    bool ended = false;
};

// Runs the program to its end and collects standard output. It suits only runs that close by
// themselves: a window waiting for OK would use up the whole time limit and come back with ended
// false.
Run runRemover(const QString &exe, const QStringList &args, const Place &place, const QString &workingDir = {})
{
    QProcess remover;
    remover.setProcessEnvironment(place.environment());
    // A relative script name is resolved against this folder, which is why scriptArguments()
    // passes its own.
    remover.setWorkingDirectory(workingDir.isEmpty() ? place.dir.path() : workingDir);
    remover.setStandardInputFile(QProcess::nullDevice());
    // Standard error goes straight to the test's own, so a warning from Qt stays visible without
    // getting into the bytes compared with the result line.
    remover.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    remover.start(exe, args);
    Run r;
    // Two minutes is the limit for a hang, not an expected time. False also comes back when the
    // program could not be started.
    r.ended = remover.waitForFinished(120000);
    if (!r.ended) {
        remover.kill();
        // The second wait collects the killed process, so it is gone before the caller's Place
        // deletes its folders.
        remover.waitForFinished();
    }
    r.out = remover.readAllStandardOutput();
    r.exitCode = remover.exitCode();
    return r;
}

// The peak memory of a process, from /proc.
qint64 peakKiB(qint64 pid)
{
    // The process must still be alive when this is read: after its end the entry is gone or has no
    // memory lines left.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The line looks like "VmHWM:   51234 kB". mid(6) drops the six characters of the key,
        // trimmed() the blanks, and the first word is the number, here 51234.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    // Stands for "not known". The caller has to rule it out before subtracting, because a
    // difference with -1 would still look like a number.
    return -1;
}

// Each _data slot fills the table for the slot of the same name, which then runs once per row. The
// tests make a Place of their own, so no run sees files left by another.
class RemoverTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this first, and a failure here keeps the other tests from running. A missing
    // program is thus reported once, not as a wrong result in row after row.
    void initTestCase()
    {
        if (!QFileInfo(exeIn(removerBundle())).isExecutable())
            QFAIL("the build has no remover in the bundle");
        // Searches the same PATH that Place::environment() hands on to the remover.
        if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
            QFAIL("zsh is not installed (scripts/setup installs it)");
    }

    // What the script reports (or its exit status when it reports nothing)
    // becomes the one result line; the exit status is always 0.
    void resultLine_data()
    {
        // body is the script without its first line, extra goes after the usual options, and
        // expected is the complete standard output.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("expected");
        const QStringList none;
        QTest::newRow("ok") << QByteArray("print '@@SCHRITT 2'; print '@@FERTIG ok'") << none << result("ok", completeDe);
        QTest::newRow("partial with text")
            << QByteArray("print '@@SCHRITT 4'; print '@@WARNUNG 4'; print '@@FERTIG teilweise Cache blieb'") << none
            << result("teilweise", "Cache blieb");
        // The status word is compared with its case: whatever is not exactly "ok" counts as
        // partial. The missing message is still filled with the text for a complete removal.
        QTest::newRow("OK in capitals") << QByteArray("print '@@FERTIG OK'") << none << result("teilweise", completeDe);
        // One blank separates status and message, the second belongs to the message. The output
        // therefore has two blanks after the dash.
        QTest::newRow("two blanks before the text")
            << QByteArray("print '@@FERTIG ok  Alles weg'") << none << result("ok", " Alles weg");
        QTest::newRow("status 0 without report") << QByteArray("print '@@SCHRITT 3'") << none << result("ok", completeDe);
        // The step line is no report, so the status decides: 0 in the row above gives ok, 3 gives
        // partial with the cancelled text.
        QTest::newRow("status 3 without report") << QByteArray("print '@@SCHRITT 2'; exit 3") << none
                                                 << result("teilweise", cancelledDe);
        // The shell kills itself, so there is neither a report nor an ordinary exit status; that
        // must not pass for a success.
        QTest::newRow("killed") << QByteArray("kill -9 $$") << none << result("teilweise", cancelledDe);
        // The second report has no line feed and is not a whole line, so it is dropped and the
        // first one stands. If the rest were taken at the end, this row would give ok.
        QTest::newRow("last line without line feed")
            << QByteArray("print '@@FERTIG teilweise x'; printf '@@FERTIG ok'") << none << result("teilweise", "x");
        // "ö" is C3 B6, and the pause falls between its two bytes so that they arrive in separate
        // reads. Decoding each read alone would give two replacement characters.
        QTest::newRow("umlaut across two writes")
            << QByteArray("printf '@@FERTIG teilweise Gr\\xc3'; sleep 0.2; printf '\\xb6\\xc3\\x9fe blieb\\n'") << none
            << result("teilweise", "Größe blieb");
        // The first line is no known word and is ignored. In the second the NUL passes through
        // unchanged and FF becomes U+FFFD, written EF BF BD. The NUL is added as a separate
        // QByteArray because a plain literal would end there.
        QTest::newRow("NUL and invalid UTF-8")
            << QByteArray("printf '\\0\\xff\\xfe\\n@@FERTIG teilweise a\\0b \\xff\\n'") << none
            << QByteArray("ERGEBNIS teilweise – a") + QByteArray(1, '\0') + "b \xEF\xBF\xBD\n";
        QTest::newRow("English") << QByteArray("exit 1") << QStringList{"--lang", "en-GB"}
                                 << result("teilweise", "The removal was cancelled. Please try again.");
        // The language code is matched with its case, so "EN" is not taken for "en" and the text
        // falls back to German.
        QTest::newRow("EN is German") << QByteArray("exit 1") << QStringList{"--lang", "EN"}
                                      << result("teilweise", cancelledDe);
        QTest::newRow("auto-ok negative closes too") << QByteArray("print '@@FERTIG ok'")
                                                     << QStringList{"--auto-ok", "-5"} << result("ok", completeDe);
    }

    void resultLine()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, expected);
        Place place;
        const QString script = place.dir.path() + QStringLiteral("/s.sh");
        QVERIFY(writeScript(script, body));
        // The scripts of these rows look at neither the pid nor the app; the two are there because
        // the remover runs nothing without them.
        QStringList args{"--script", script, "--pid", "999999", "--app", "/nowhere.app"};
        // The first occurrence of an option counts. With the default always in front, the row with
        // "-5" would be run with 0 and prove nothing.
        if (!extra.contains(QStringLiteral("--auto-ok")))
            args << QStringLiteral("--auto-ok") << QStringLiteral("0");
        const Run r = runRemover(exeIn(removerBundle()), args + extra, place);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, expected);
    }

    // A report the script wrote before it exited is judged, never its exit
    // status alone: after a mebibyte of output, every time.
    void partialReportAfterMuchOutputCounts()
    {
        Place place;
        const QString script = place.dir.path() + QStringLiteral("/s.sh");
        // Each line is padded to 127 characters and gets a line feed: 8192 times 128 bytes is
        // exactly 1 MiB. The script exits with 0 on purpose, so a lost report would show as ok
        // with the complete text.
        QVERIFY(writeScript(script, "print '@@SCHRITT 4'\n"
                                    "for i in {1..8192}; do print -r -- \"${(l:127::x:)i}\"; done\n"
                                    "print '@@FERTIG teilweise x'\nexit 0"));
        // The end of the process and the last bytes in the pipe race each other, and a single
        // round could pass by luck.
        for (int round = 0; round < 5; ++round) {
            const Run r = runRemover(exeIn(removerBundle()),
                                     {"--script", script, "--pid", "1", "--app", "/x.app", "--auto-ok", "0"}, place);
            QVERIFY(r.ended);
            QCOMPARE(r.out, result("teilweise", "x"));
        }
    }

    // A process the script left behind with the pipe open does not hold the end.
    void leftoverProcessDoesNotDelayTheEnd_data()
    {
        // report is what the script prints before it leaves the process behind. The second row
        // prints no result, so there the exit status has to decide while the pipe is still open.
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("with report") << QByteArray("print '@@FERTIG teilweise blieb'") << result("teilweise", "blieb");
        QTest::newRow("by status") << QByteArray("print '@@SCHRITT 5'") << result("ok", completeDe);
    }

    void leftoverProcessDoesNotDelayTheEnd()
    {
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, expected);
        Place place;
        const QString script = place.dir.path() + QStringLiteral("/s.sh");
        const QString pidFile = place.dir.path() + QStringLiteral("/leftover");
        // "&!" starts sleep detached from the shell, so it outlives the script and keeps the
        // inherited output open. Its 600 seconds are longer than the 120 of runRemover(), so a
        // remover waiting for the pipe to close fails on ended.
        QVERIFY(writeScript(script, report + "\nsleep 600 &!\nprint $! > '" + QFile::encodeName(pidFile) + "'\nexit 0"));
        const Run r = runRemover(exeIn(removerBundle()),
                                 {"--script", script, "--pid", "1", "--app", "/x.app", "--auto-ok", "0"}, place);
        // This comes before the checks because a failing QVERIFY leaves the function at once, and
        // the sleep would then go on running.
        QFile f(pidFile);
        if (f.open(QIODevice::ReadOnly))
            ::kill(pid_t(f.readAll().trimmed().toInt()), SIGKILL);
        QVERIFY(r.ended);
        QCOMPARE(r.out, expected);
    }

    // The shell gets exactly nine arguments; the script path is absolute, so
    // a name starting with "-" is never read as the shell's own option.
    void scriptArguments_data()
    {
        // scriptName is relative to the working directory of the run; language is the code the
        // script should receive, not the one given to the remover.
        QTest::addColumn<QString>("scriptName");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("app");
        const QString app = QStringLiteral("/Programme/Quor vel.app");
        QTest::newRow("plain") << QStringLiteral("s.sh") << QStringList{} << QStringLiteral("de") << app;
        QTest::newRow("leading dash") << QStringLiteral("-x.sh") << QStringList{} << QStringLiteral("de") << app;
        // Passed on as it stands, "-c" would make the shell run the next argument as a command.
        // The row also shows "en_US" shortened to "en".
        QTest::newRow("dash c") << QStringLiteral("-c") << QStringList{"--lang", "en_US"} << QStringLiteral("en") << app;
        // Values that Qt would take for its own options.
        QTest::newRow("Qt's options as values") << QStringLiteral("-reverse") << QStringList{"-style", "fusion"}
                                                << QStringLiteral("de") << QStringLiteral("-platform");
    }

    void scriptArguments()
    {
        QFETCH(QString, scriptName);
        QFETCH(QStringList, extra);
        QFETCH(QString, language);
        QFETCH(QString, app);
        Place place;
        const QString record = place.dir.path() + QStringLiteral("/args");
        // Writes the script's own path and then its arguments, one per line. "-r" leaves
        // backslashes alone and "--" keeps an argument with a leading dash from being read as an
        // option of print.
        QVERIFY(writeScript(place.dir.path() + QLatin1Char('/') + scriptName,
                            "print -rl -- \"$0\" \"$@\" > '" + QFile::encodeName(record) + "'\nprint '@@FERTIG ok'"));
        // The pid "12;3" must arrive as given: a shell command line put together from text would
        // split it at the semicolon, and the app's path at its blank.
        const Run r = runRemover(exeIn(removerBundle()),
                                 QStringList{"--script", scriptName, "--pid", "12;3", "--app", app, "--auto-ok", "0"} + extra,
                                 place, place.dir.path());
        QVERIFY(r.ended);
        QCOMPARE(r.out, result("ok", language == QLatin1String("en") ? QByteArray("Quorvel was completely removed from this Mac.") : completeDe));
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The line feed after the last argument leaves an empty piece at the end, which is dropped
        // here.
        const QStringList got = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList expected{place.dir.path() + QLatin1Char('/') + scriptName, "--yes", "--gui", "--lang", language,
                                   "--wait-pid", "12;3", "--app", app};
        QCOMPARE(got, expected);
    }

    // Without its three required options the remover runs nothing.
    void incompleteInvocationRunsNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        // "@S" stands for the script's path, which does not exist yet while the table is filled;
        // the test puts it in. The rows cover a missing option, an option without a value and an
        // empty value.
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no script") << QStringList{"--pid", "1", "--app", "/x.app"};
        QTest::newRow("no pid") << QStringList{"--script", "@S", "--app", "/x.app"};
        QTest::newRow("pid last") << QStringList{"--script", "@S", "--app", "/x.app", "--pid"};
        QTest::newRow("empty app") << QStringList{"--script", "@S", "--pid", "1", "--app", ""};
    }

    void incompleteInvocationRunsNothing()
    {
        QFETCH(QStringList, args);
        Place place;
        const QString script = place.dir.path() + QStringLiteral("/s.sh");
        // The script would create this file, so its absence proves that nothing was run,
        // independently of the result line.
        const QString ran = place.dir.path() + QStringLiteral("/ran");
        QVERIFY(writeScript(script, "touch '" + QFile::encodeName(ran) + "'; print '@@FERTIG ok'"));
        args.replaceInStrings(QStringLiteral("@S"), script);
        // "--auto-ok 0" has to come first here. Put after the row's arguments, it would give the
        // trailing "--pid" of "pid last" a value, and the call would be complete.
        const Run r = runRemover(exeIn(removerBundle()), QStringList{"--auto-ok", "0"} + args, place);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, result("teilweise", incompleteDe));
        QVERIFY(!QFileInfo::exists(ran));
    }

    // Odd values of the optional options: a FIFO as icon is not waited on,
    // "nan" sets no closing timer (the window stays until OK).
    void oddOptionalValues()
    {
        Place place;
        const QString script = place.dir.path() + QStringLiteral("/s.sh");
        QVERIFY(writeScript(script, "print '@@FERTIG ok'"));
        const QString fifo = place.dir.path() + QStringLiteral("/icon.icns");
        // Opening a FIFO for reading blocks until someone writes to it, and nobody does. A remover
        // that simply opened its icon would hang and fail on ended.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Run r = runRemover(exeIn(removerBundle()),
                           {"--script", script, "--pid", "1", "--app", "/x.app", "--icon", fifo, "--auto-ok", "0"}, place);
        QVERIFY(r.ended);
        QCOMPARE(r.out, result("ok", completeDe));

        for (const char *value : {"nan", "inf", "bald"}) {
            // runRemover() cannot be used, since it waits for an end that must not come in this
            // part.
            QProcess remover;
            remover.setProcessEnvironment(place.environment());
            remover.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            remover.start(exeIn(removerBundle()), {"--script", script, "--pid", "1", "--app", "/x.app", "--auto-ok", value});
            QByteArray out;
            // The macro repeats the whole expression while it waits, so each try appends what has
            // arrived since the last one. The line feed marks the result line as complete.
            QTRY_VERIFY_WITH_TIMEOUT((out += remover.readAllStandardOutput()).endsWith('\n'), 60000);
            QCOMPARE(out, result("ok", completeDe));
            // Still open: only OK ends it.
            QVERIFY2(!remover.waitForFinished(300), value);
            // Nobody presses OK in this test, so the process has to be ended by force before the
            // next value.
            remover.kill();
            remover.waitForFinished();
        }
    }

    // A 10 MB line, NUL bytes and invalid UTF-8 neither crash the remover nor
    // grow its memory with the line.
    void longLineKeepsMemorySmall()
    {
        Place place;
        const QString small = place.dir.path() + QStringLiteral("/small.sh");
        const QString large = place.dir.path() + QStringLiteral("/large.sh");
        QVERIFY(writeScript(small, "print '@@FERTIG teilweise klein'"));
        // tr turns 10485760 NUL bytes into FF, which is never valid in UTF-8; 1000 real NUL bytes
        // and a single line feed follow. cat joins the parts into one stream, so the remover sees
        // one line of more than 10 MiB.
        QVERIFY(writeScript(large, "{ print -n '@@FERTIG teilweise '; head -c 10485760 /dev/zero | tr '\\0' '\\377'; "
                                   "head -c 1000 /dev/zero; print } | cat"));
        // Leaves out "--auto-ok" so that the window stays open after the result line and the
        // process can still be looked up in /proc.
        auto peakOf = [&](const QString &script, QByteArray *out) {
            QProcess remover;
            remover.setProcessEnvironment(place.environment());
            remover.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            remover.start(exeIn(removerBundle()), {"--script", script, "--pid", "1", "--app", "/x.app"});
            bool done = false;
            // At most 1200 waits of 100 ms, so about two minutes; the loop ends earlier when the
            // line feed of the result arrives.
            for (int i = 0; i < 1200 && !done; ++i) {
                remover.waitForReadyRead(100);
                *out += remover.readAllStandardOutput();
                done = out->endsWith('\n');
            }
            // Must be read before the kill. The value is a high-water mark, so memory that was
            // used for the line and given back since still counts.
            const qint64 peak = peakKiB(remover.processId());
            remover.kill();
            remover.waitForFinished();
            return peak;
        };
        QByteArray smallOut, largeOut;
        // The small run measures what the program and Qt need anyway; only the difference between
        // the two is judged.
        const qint64 base = peakOf(small, &smallOut);
        const qint64 peak = peakOf(large, &largeOut);
        QCOMPARE(smallOut, result("teilweise", "klein"));
        QVERIFY2(largeOut.startsWith("ERGEBNIS teilweise – \xEF\xBF\xBD"), largeOut.left(60).constData());
        // Without a limit, 10 MiB of invalid bytes would become about 30 MiB, as each replacement
        // character takes three bytes.
        QVERIFY2(largeOut.size() < 1024 * 1024, QByteArray::number(largeOut.size()).constData());
        // Rules out the -1 of peakKiB(): an unreadable value for the large run would give a
        // negative difference and pass the next check.
        QVERIFY(base > 0 && peak > 0);
        // Both values are in KiB, so the bound is 8 MiB. That is less than the line itself, so
        // holding it in memory even once goes over.
        QVERIFY2(peak - base < 8 * 1024, qPrintable(QStringLiteral("%1 KiB vs %2 KiB").arg(peak).arg(base)));
    }

    // OK deletes the hand-over folder only when it is exactly what the app
    // makes: "Quorvel-Entfernen-" and an upper-case UUID, directly in the
    // user's temporary folder, a real folder of this user with mode 0700.
    void closeDeletesOnlyTheHandoverFolder_data()
    {
        // An empty where means the temporary folder itself; otherwise it is a path below the
        // Place. Apart from the first, each row breaks just one of the conditions, so a failing
        // row names the one that is not kept.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("the hand-over folder") << QString() << uuidName() << 0700 << true;
        QTest::newRow("open to others") << QString() << uuidName() << 0755 << false;
        QTest::newRow("not a UUID") << QString() << QStringLiteral("Quorvel-Entfernen-alt") << 0700 << false;
        // QUuid writes lower-case letters by itself, so this name differs from an accepted one
        // only in its case.
        QTest::newRow("lower-case UUID")
            << QString() << QStringLiteral("Quorvel-Entfernen-") + QUuid::createUuid().toString(QUuid::WithoutBraces) << 0700
            << false;
        QTest::newRow("in a user's folder") << QStringLiteral("home/Documents") << uuidName() << 0700 << false;
        QTest::newRow("below the temporary folder") << QStringLiteral("tmp/sub") << uuidName() << 0700 << false;
        QTest::newRow("other prefix")
            << QString() << QStringLiteral("Projekt-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() << 0700
            << false;
    }

    void closeDeletesOnlyTheHandoverFolder()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(bool, deleted);
        Place place;
        const QString parent = where.isEmpty() ? place.temp : place.dir.path() + QLatin1Char('/') + where;
        QVERIFY(QDir().mkpath(parent));
        // This file must survive in every row. In the row for home/Documents it lies right beside
        // the hand-over folder, where deleting the parent would take it along.
        const QString keep = place.home + QStringLiteral("/Documents/keep.txt");
        QDir().mkpath(QFileInfo(keep).absolutePath());
        // Opening for writing is enough to create the empty file, and the temporary QFile closes
        // it at the end of the statement.
        QFile(keep).open(QIODevice::WriteOnly);
        const Handover h = handOver(parent, name, mode_t(mode));
        QVERIFY(!h.exe.isEmpty());
        QVERIFY(writeScript(h.script, "print '@@FERTIG ok'"));
        // Runs the copy, not the program in the build, so the folder to be deleted holds the very
        // program that is running.
        const Run r = runRemover(h.exe, {"--script", h.script, "--pid", "1", "--app", "/x.app", "--auto-ok", "0"}, place);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QFileInfo::exists(h.folder), !deleted);
        QVERIFY(QFileInfo::exists(keep));
    }

    // The hand-over folder against the table of mounts: a mount inside it is
    // not entered and stays with the folder that holds it, a mount on the
    // folder itself stays whole; what the mount shows is untouched, and the
    // removal names what it kept.
    void closeKeepsEveryMount_data() { MountCase::addRows(); }
    void closeKeepsEveryMount()
    {
        QFETCH(int, mountCase);
        Place place;
        // Built by hand and not with handOver(): the mount has to be in place before the bundle is
        // copied, and handOver() fails on a folder that exists already.
        const QString folder = place.temp + QLatin1Char('/') + uuidName();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        MountCase m(mountCase, folder, place.dir.path());
        QUORVEL_SKIP_WITHOUT(m);
        // As the app makes it, on whatever is mounted there.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        const QString bundle = folder + QStringLiteral("/Quorvel Entfernen.app");
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), removerBundle(), bundle}), 0);
        const QString script = folder + QStringLiteral("/uninstall_quorvel.sh");
        QVERIFY(writeScript(script, "print '@@FERTIG ok'"));

        const Run r = runRemover(exeIn(bundle), {"--script", script, "--pid", "1", "--app", "/x.app", "--auto-ok", "0"}, place);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(m.untouched());
        // Hidden entries are listed as well, so a leftover whose name starts with a dot is not
        // missed.
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // With a mount on the folder itself the copied bundle must still be there. With a mount
        // inside it, the bundle and script are gone and the mount point is the only entry left.
        if (m.onTarget())
            QVERIFY(left.contains(QStringLiteral("Quorvel Entfernen.app")));
        else
            QCOMPARE(left, QStringList{QFileInfo(m.mountPoint()).fileName()});
        // A bind mount can have the same device number as its surroundings, so it is recognised as
        // the root of a mount; another mount on the folder is recognised by its device.
        const QString kept = m.onTarget()
            ? VolumeBounds::keptText(m.isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice,
                                     folder, S_IFDIR)
            : m.keptText(m.mountPoint());
        // Runs the removal once more in the test's own process, on what the remover left. The text
        // of what was kept can be compared here, while the result line does not carry it.
        QCOMPARE(OwnFolder::remove(folder), std::optional<QString>(kept));
        QVERIFY(m.untouched());
    }

    // The temporary folder reached through a link is still the user's: the
    // hand-over folder goes; a link named like one is not followed.
    void closeAndLinks()
    {
        Place place;
        const QString elsewhere = place.dir.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Name and mode are those of an accepted folder; only its place is wrong, so nothing else
        // can be the reason that it stays.
        const Handover real = handOver(elsewhere, uuidName());
        QVERIFY(!real.exe.isEmpty());
        QVERIFY(writeScript(real.script, "print '@@FERTIG ok'"));
        // A link in the temporary folder with the hand-over name, pointing at it.
        const QString link = place.temp + QLatin1Char('/') + uuidName();
        QVERIFY(QFile::link(real.folder, link));
        // Taken after the script is written and before the run, so a difference can only come from
        // the run.
        const TreeSnapshot before({elsewhere});
        // Started through the link, the program has a path that looks like a proper hand-over
        // folder in the temporary folder. Only a look at what really lies there tells the two
        // apart.
        const Run r = runRemover(link + QStringLiteral("/Quorvel Entfernen.app/Contents/MacOS/QuorvelRemover"),
                                 {"--script", real.script, "--pid", "1", "--app", "/x.app", "--auto-ok", "0"}, place);
        QVERIFY(r.ended);
        QVERIFY(QFileInfo(link).isSymLink());
        const TreeSnapshot after({elsewhere});
        QVERIFY2(before == after, qPrintable(before.diff(after)));
    }

    // The remover's own files under ~/Library go; others' and link targets stay.
    void closeRemovesOwnTraces()
    {
        Place place;
        const QString lib = place.home + QStringLiteral("/Library/");
        const QStringList own{lib + "Saved Application State/com.pelkam.Quorvel.Remover.savedState/w.plist",
                              lib + "Preferences/com.pelkam.Quorvel.Remover.plist",
                              lib + "Caches/com.pelkam.Quorvel.Remover/c",
                              lib + "HTTPStorages/com.pelkam.Quorvel.Remover/h"};
        // The first name differs from the remover's own only by the missing "Remover" part, so a
        // match on the beginning of the name would delete the app's preferences.
        const QStringList others{lib + "Preferences/com.pelkam.Quorvel.plist", lib + "Caches/com.other/c",
                                 place.dir.path() + "/outside/target/data"};
        for (const QString &f : own + others) {
            QDir().mkpath(QFileInfo(f).absolutePath());
            QFile(f).open(QIODevice::WriteOnly);
        }
        // HTTPStorages as a link to a folder outside: not followed.
        QDir(lib + "HTTPStorages").removeRecursively();
        // The target holds a folder with exactly the name the remover looks for. A removal that
        // followed the link would find it and change the snapshot.
        QDir().mkpath(place.dir.path() + "/outside/target/com.pelkam.Quorvel.Remover");
        QVERIFY(QFile::link(place.dir.path() + "/outside/target", lib + "HTTPStorages"));
        const TreeSnapshot before({place.dir.path() + "/outside", lib + "Preferences/com.pelkam.Quorvel.plist",
                                   lib + "Caches/com.other"});
        const QString script = place.dir.path() + QStringLiteral("/s.sh");
        QVERIFY(writeScript(script, "print '@@FERTIG ok'"));
        const Run r = runRemover(exeIn(removerBundle()),
                                 {"--script", script, "--pid", "1", "--app", "/x.app", "--auto-ok", "0"}, place);
        QVERIFY(r.ended);
        // The HTTPStorages entry is left out because a link has replaced its folder. For the first
        // and third entry the folder is checked, not the file: an emptied folder left behind is a
        // failure too.
        for (const QString &gone : {QFileInfo(own.at(0)).absolutePath(), own.at(1), QFileInfo(own.at(2)).absolutePath()})
            QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
        const TreeSnapshot after({place.dir.path() + "/outside", lib + "Preferences/com.pelkam.Quorvel.plist",
                                  lib + "Caches/com.other"});
        QVERIFY2(before == after, qPrintable(before.diff(after)));
    }
};

} // namespace tst_remover

using tst_remover::RemoverTest;
// The test needs no window system of its own, because the window belongs to the remover's process.
// The moc file is included below since the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(RemoverTest)
#include "tst_remover.moc"
