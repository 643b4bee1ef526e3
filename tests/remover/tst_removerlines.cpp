// The remover's reading of the script: its command line, the cutting of the
// output into whole lines, and the line handler's moves of the five steps.

#include "LineReader.h"
#include "RemoverOptions.h"
#include "RemoverText.h"
#include "ScriptProgress.h"

#include <QtTest>

#include <cmath>

namespace tst_removerlines {

using State = ScriptProgress::State;

// "wwrdf" → the five states (waiting, running, done, failed).
QString statesOf(const ScriptProgress &p)
{
    QString s;
    // Steps are counted from 1, as in the script's lines, so the first letter of the result is
    // step 1.
    for (int i = 1; i <= ScriptProgress::stepCount; ++i) {
        switch (p.state(i)) {
        case State::waiting: s += u'w'; break;
        case State::running: s += u'r'; break;
        case State::done: s += u'd'; break;
        case State::failed: s += u'f'; break;
        }
    }
    return s;
}

// The text used when a report has no message. Taking it from RemoverText keeps the rows right when
// the wording changes.
const QString complete = RemoverText(false).complete();

} // namespace tst_removerlines

using namespace tst_removerlines;

// Tests the parts directly, without a process or a file: ScriptProgress takes lines, LineReader
// makes them from bytes, and RemoverOptions reads the command line. How they work together is left
// to the test that runs the program.
class RemoverLinesTest : public QObject
{
    Q_OBJECT

private slots:
    // Lines in order, starting with step 1 running as the remover does; the
    // states after the last line, and its finish (if any).
    void lineHandler_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("states");
        // Counts the steps that are done or failed: "dfdrw" has three.
        QTest::addColumn<int>("settled");
        QTest::addColumn<QString>("finish"); // "" none, else "ok|message" or "no|message"

        // Step 1 is running at the start. "@@SCHRITT 3" settles what lies before it, so step 2
        // becomes done although it was never announced.
        QTest::newRow("3 after 1") << QStringList{"@@SCHRITT 1", "@@SCHRITT 3"} << "ddrww" << 2 << "";
        // A failed step is not turned into done by a later one: step 4 settles 1 and 3 but leaves
        // the f of step 2.
        QTest::newRow("warning stays") << QStringList{"@@WARNUNG 2", "@@SCHRITT 4"} << "dfdrw" << 3 << "";
        QTest::newRow("warning on a running step") << QStringList{"@@SCHRITT 3", "@@WARNUNG 3"} << "ddfww" << 3 << "";
        // Going back changes only the step that is named. Step 4 goes on running beside step 2, so
        // two letters are r and two steps are settled.
        QTest::newRow("back to an earlier step") << QStringList{"@@SCHRITT 4", "@@SCHRITT 2"} << "drdrw" << 2 << "";
        // None of these lines may move the start state "rwwww". Numbers must be whole, decimal and
        // from 1 to 5, the word must come first with its exact case, and a tab does not separate
        // it from the number.
        for (const char *bad : {"@@SCHRITT 0", "@@SCHRITT 6", "@@SCHRITT -1", "@@SCHRITT zwei", "@@SCHRITT",
                                "@@SCHRITT 2x", "@@SCHRITT 0x2", "@@SCHRITT 99999999999999999999", "@@SCHRITT +",
                                "@@SCHRITT\t2", "@@SCHRITTE 2", "@@schritt 2", "x @@SCHRITT 2", "@@WARNUNG", "@@WARNUNG 7",
                                "", "   "})
            QTest::newRow(qPrintable(QStringLiteral("ignored: ") + QString::fromUtf8(bad))) << QStringList{QString::fromUtf8(bad)}
                                                                                            << "rwwww" << 0 << "";
        QTest::newRow("plus sign") << QStringList{"@@SCHRITT +2"} << "drwww" << 1 << "";
        QTest::newRow("more words") << QStringList{"@@SCHRITT 3 Berechtigungen"} << "ddrww" << 2 << "";
        QTest::newRow("blanks around") << QStringList{"   @@SCHRITT    5   "} << "ddddr" << 4 << "";
        // The digit is the full-width three, U+FF13. Only ASCII digits make a number, so the line
        // is ignored.
        QTest::newRow("umlaut word is no number") << QStringList{"@@SCHRITT ３"} << "rwwww" << 0 << "";

        QTest::newRow("ok") << QStringList{"@@SCHRITT 2", "@@FERTIG ok"} << "ddddd" << 5 << "ok|" + complete;
        QTest::newRow("OK in capitals") << QStringList{"@@FERTIG OK"} << "ddddd" << 5 << "no|" + complete;
        QTest::newRow("bare") << QStringList{"@@FERTIG"} << "ddddd" << 5 << "no|" + complete;
        // The end turns the open steps into done but leaves the failed one, and both kinds count
        // as settled, hence five.
        QTest::newRow("partial keeps failed") << QStringList{"@@WARNUNG 5", "@@FERTIG teilweise Cache blieb"} << "ddddf" << 5
                                              << "no|Cache blieb";
        QTest::newRow("two blanks keep one") << QStringList{"@@FERTIG ok  Alles weg"} << "ddddd" << 5 << "ok| Alles weg";
        // Before the status a run of blanks counts as one separator; after it only one blank is
        // taken off, as the row above shows.
        QTest::newRow("runs of blanks before the status") << QStringList{"@@FERTIG    ok x y"} << "ddddd" << 5 << "ok|x y";
        QTest::newRow("trailing blank only") << QStringList{"@@FERTIG ok "} << "ddddd" << 5 << "ok|" + complete;
        QTest::newRow("tab stays in the message") << QStringList{"@@FERTIG teilweise a\tb"} << "ddddd" << 5 << "no|a\tb";
        // A step line is still followed after the end: step 3 runs again and settled drops to
        // four. The finish is empty because only the last line's outcome is compared.
        QTest::newRow("late step after the end") << QStringList{"@@FERTIG ok", "@@SCHRITT 3"} << "ddrdd" << 4 << "";
        QTest::newRow("umlauts and NUL") << QStringList{QStringLiteral("@@FERTIG teilweise Größe\u0000blieb")} << "ddddd" << 5
                                         << QStringLiteral("no|Größe\u0000blieb");
    }

    void lineHandler()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, states);
        QFETCH(int, settled);
        QFETCH(QString, finish);
        ScriptProgress progress(complete);
        // The same start for each row, so the first letter is r even when the lines do nothing.
        progress.setState(1, State::running);
        std::optional<ScriptProgress::Finish> last;
        for (const QString &line : lines) {
            const ScriptProgress::Outcome outcome = progress.take(line);
            // Overwritten by each line, also with nothing, so a finish counts only if the last
            // line gave it.
            last = outcome.finish;
        }
        QCOMPARE(statesOf(progress), states);
        QCOMPARE(progress.settledCount(), settled);
        // The prefix tells a finish with an empty message, "ok|", from no finish at all, which
        // gives an empty string.
        const QString got = last ? QString(last->ok ? "ok|" : "no|") + last->message : QString();
        QCOMPARE(got, finish);
    }

    // A warning's text belongs to its step, in the order given; a warning
    // without one marks the step only, and a step begun again keeps them.
    void warningTextsStayWithTheirStep()
    {
        ScriptProgress progress(complete);
        // Step 2 gets one warning with text and one without, step 4 gets two before it begins, and
        // 9 lies outside the five steps.
        for (const char *line : {"@@SCHRITT 2", "@@WARNUNG 2 Der Hilfsdienst ist noch angemeldet.", "@@WARNUNG 2",
                                 "@@WARNUNG 4   Nicht entfernt: ~/Library/Logs/Quorvel", "@@WARNUNG 4 a\tb",
                                 "@@WARNUNG 9 keine Stufe", "@@SCHRITT 4"})
            progress.take(QString::fromUtf8(line));
        QCOMPARE(progress.warnings(1), QStringList());
        // The bare warning marks the step but adds no empty text, so the list has one entry.
        QCOMPARE(progress.warnings(2), QStringList{"Der Hilfsdienst ist noch angemeldet."});
        // Three blanks follow the number: one is the separator and the other two stay in the text.
        // The list also survives "@@SCHRITT 4", which came after the warnings.
        QCOMPARE(progress.warnings(4), (QStringList{"  Nicht entfernt: ~/Library/Logs/Quorvel", "a\tb"}));
        // Step 4 was failed by its warnings and is running again since it was begun, while step 2
        // keeps its f.
        QCOMPARE(statesOf(progress), QStringLiteral("dfdrw"));
    }

    // Bytes in reads of any size come out as the same whole lines: a
    // character split between two reads stays one character.
    void readerCutsWholeLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("lines");
        // Bytes still waiting for their line feed after the last read.
        QTest::addColumn<qsizetype>("pending");
        QTest::newRow("one read") << QList<QByteArray>{"a\nb\n"} << QStringList{"a", "b"} << qsizetype(0);
        QTest::newRow("line over two reads") << QList<QByteArray>{"@@SCH", "RITT 2\n"} << QStringList{"@@SCHRITT 2"}
                                             << qsizetype(0);
        // The literal is split after 9F because "e" is a hex digit too and would be read as part
        // of the escape.
        QTest::newRow("umlaut over two reads") << QList<QByteArray>{"Gr\xC3", "\xB6\xC3", "\x9F" "e\n"}
                                               << QStringList{QStringLiteral("Größe")} << qsizetype(0);
        QTest::newRow("four bytes over four reads") << QList<QByteArray>{"\xF0", "\x9F", "\x98", "\x80\n"}
                                                    << QStringList{QStringLiteral("\U0001F600")} << qsizetype(0);
        // "rest" is held back and not handed out, which leaves its four bytes pending.
        QTest::newRow("last line without feed") << QList<QByteArray>{"a\nrest"} << QStringList{"a"} << qsizetype(4);
        QTest::newRow("empty lines") << QList<QByteArray>{"\n\n"} << QStringList{"", ""} << qsizetype(0);
        QTest::newRow("invalid bytes") << QList<QByteArray>{"a\xFF" "b\n"} << QStringList{QStringLiteral("a\uFFFDb")}
                                       << qsizetype(0);
        // The length is given because the constructor would otherwise stop at the NUL; the four
        // bytes are a, NUL, b and the line feed.
        QTest::newRow("NUL") << QList<QByteArray>{QByteArray("a\0b\n", 4)} << QStringList{QStringLiteral("a\u0000b")}
                             << qsizetype(0);
        QTest::newRow("carriage return stays") << QList<QByteArray>{"a\r\n"} << QStringList{"a\r"} << qsizetype(0);
    }

    void readerCutsWholeLines()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, lines);
        QFETCH(qsizetype, pending);
        // One reader takes the reads of a row in turn, since the start of a line or character has
        // to be kept from one call to the next.
        LineReader reader;
        QStringList got;
        for (const QByteArray &r : reads)
            got += reader.feed(r);
        QCOMPARE(got, lines);
        QCOMPARE(reader.pendingBytes(), pending);
    }

    // A line that never ends does not grow the buffer; its head survives,
    // cut at a character, and the next line is whole again.
    void readerCapsLongLines()
    {
        LineReader reader;
        const QByteArray head = "@@FERTIG teilweise ";
        QStringList got = reader.feed(head);
        // "ä" is two bytes, so 65536 of them make 128 KiB, and 80 reads come to 10 MiB without a
        // line feed.
        const QByteArray umlauts = QByteArray("\xC3\xA4").repeated(64 * 1024); // "ä" … "ä"
        for (int i = 0; i < 80; ++i) { // 10 MiB in reads of 128 KiB
            got += reader.feed(umlauts);
            // Checked after each read, not only at the end, so a buffer that grows and is cut
            // later fails as well.
            QVERIFY(reader.pendingBytes() <= LineReader::maxLineBytes);
        }
        got += reader.feed("\n@@SCHRITT 2\n");
        // The part beyond the cap is dropped. If it came out as further lines, there would be more
        // than two.
        QCOMPARE(got.size(), 2);
        QVERIFY(got.at(0).startsWith(QString::fromLatin1(head) + QStringLiteral("ää")));
        QVERIFY(got.at(0).toUtf8().size() <= LineReader::maxLineBytes);
        // The head has 19 bytes, so the two-byte characters begin at odd offsets. A cut at an even
        // number of bytes would fall in the middle of one unless the reader steps back.
        QVERIFY2(!got.at(0).contains(QChar(0xFFFD)), "the cap split a character");
        QCOMPARE(got.at(1), QStringLiteral("@@SCHRITT 2"));
        ScriptProgress progress(complete);
        // The shortened line still works as a report, because its status stands at the front,
        // where the cut does not reach.
        QCOMPARE(progress.take(got.at(0)).finish->ok, false);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("scriptArgs");
        QTest::addColumn<double>("autoOk"); // NaN: none
        // Stands for "no closing time", as a column of doubles has no empty value.
        const double none = std::nan("");
        // The first entry is the program's name, as in the arguments Qt hands out. Rows append to
        // this list, so what they add comes after the required options.
        const QStringList all{"QuorvelRemover", "--script", "/t/u.sh", "--pid", "42", "--app", "/A/Quorvel.app"};
        const QStringList nine{"/t/u.sh", "--yes", "--gui", "--lang", "de", "--wait-pid", "42", "--app", "/A/Quorvel.app"};
        QTest::newRow("all") << all << true << nine << none;
        QTest::newRow("any order") << QStringList{"R", "--app", "/A/Quorvel.app", "--pid", "42", "--script", "/t/u.sh"} << true
                                   << nine << none;
        // The added pid 7 is ignored and 42 stays, so nothing appended later can replace a value.
        QTest::newRow("first occurrence counts") << all + QStringList{"--pid", "7"} << true << nine << none;
        QTest::newRow("unknown arguments ignored") << all + QStringList{"-psn_0_1", "--verbose"} << true << nine << none;
        QTest::newRow("pid handed on unchanged")
            << QStringList{"R", "--script", "/t/u.sh", "--pid", "4 2;x", "--app", "/A/Quorvel.app"} << true
            << QStringList{"/t/u.sh", "--yes", "--gui", "--lang", "de", "--wait-pid", "4 2;x", "--app", "/A/Quorvel.app"}
            << none;
        // Joined to the working directory, the name no longer begins with a dash and cannot be
        // taken for an option.
        QTest::newRow("relative script made absolute")
            << QStringList{"R", "--script", "-x.sh", "--pid", "42", "--app", "/A/Quorvel.app"} << true
            << QStringList{"/work dir/-x.sh", "--yes", "--gui", "--lang", "de", "--wait-pid", "42", "--app", "/A/Quorvel.app"}
            << none;
        QTest::newRow("en-GB") << all + QStringList{"--lang", "en-GB"} << true
                               << QStringList{"/t/u.sh", "--yes", "--gui", "--lang", "en", "--wait-pid", "42", "--app",
                                              "/A/Quorvel.app"}
                               << none;
        QTest::newRow("EN is German") << all + QStringList{"--lang", "EN"} << true << nine << none;
        QTest::newRow("auto-ok 3") << all + QStringList{"--auto-ok", "3"} << true << nine << 3.0;
        QTest::newRow("auto-ok 0.5") << all + QStringList{"--auto-ok", "0.5"} << true << nine << 0.5;
        // A negative number is kept as it is and not dropped like the words below; the run of the
        // real program shows that it closes the window too.
        QTest::newRow("auto-ok negative") << all + QStringList{"--auto-ok", "-1"} << true << nine << -1.0;
        // Values that are not finite, too large for a double, empty or followed by other
        // characters count as if the option were not there. The rest of the command line stays
        // valid.
        for (const char *bad : {"nan", "NaN", "inf", "-inf", "1e999", "drei", "", "3s"})
            QTest::newRow(qPrintable(QStringLiteral("auto-ok \"%1\"").arg(QLatin1String(bad))))
                << all + QStringList{"--auto-ok", bad} << true << nine << none;
        QTest::newRow("auto-ok last") << all + QStringList{"--auto-ok"} << true << nine << none;
        QTest::newRow("nothing") << QStringList{"R"} << false << QStringList{} << none;
        QTest::newRow("pid last") << QStringList{"R", "--script", "/t/u.sh", "--app", "/A/Quorvel.app", "--pid"} << false
                                  << QStringList{} << none;
        QTest::newRow("empty app") << QStringList{"R", "--script", "/t/u.sh", "--pid", "42", "--app", ""} << false
                                   << QStringList{} << none;
        // The argument after "--script" is its value even if it looks like an option. "--pid" is
        // still found at the same place with 42 behind it, so the call is complete with both.
        QTest::newRow("script takes --pid")
            << QStringList{"R", "--script", "--pid", "42", "--app", "/A/Quorvel.app"} << true
            << QStringList{"/work dir/--pid", "--yes", "--gui", "--lang", "de", "--wait-pid", "42", "--app", "/A/Quorvel.app"}
            << none;
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, complete);
        QFETCH(QStringList, scriptArgs);
        QFETCH(double, autoOk);
        // The working directory is passed in, so the result does not depend on where the test is
        // started; its blank shows that the path stays one argument.
        const RemoverOptions o = RemoverOptions::parse(args, QStringLiteral("/work dir"));
        QCOMPARE(o.isComplete(), complete);
        // The script's arguments are compared only for a complete call; for the others the row's
        // list is empty and says nothing about them.
        if (complete) {
            QCOMPARE(o.scriptArguments(), scriptArgs);
            QCOMPARE(o.scriptArguments().size(), 9);
        }
        // NaN is not equal even to itself, so the "none" rows need isnan() and not a comparison
        // with none.
        QCOMPARE(o.autoOkSeconds.has_value(), !std::isnan(autoOk));
        if (o.autoOkSeconds)
            QCOMPARE(*o.autoOkSeconds, autoOk);
    }
};

QTEST_GUILESS_MAIN(RemoverLinesTest)
#include "tst_removerlines.moc"
