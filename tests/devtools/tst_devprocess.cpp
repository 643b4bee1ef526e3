/*
 * Drives DevProcess, the state of one tool run, through its life of begin, mark, ask, finish and
 * close, and checks the lines DevLog writes along the way. Each test builds its own process on a
 * ManualClock, so that arming and the time-out of a question happen at exact milliseconds without
 * waiting. Where the log is compared, logTexts() reads back the file, which lies in a temporary
 * MacTree; several tests remove that file after begin so that the comparison starts at the step of
 * interest. DevRun is tested as a handle that loses its hold on the process once its run is
 * closed.
 */
#include "Defaults.h"
#include "DevLog.h"
#include "DevProcess.h"
#include "fixtures/MacTree.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

using A = DevProcess::Answer;
using S = DevProcess::StepState;
} // namespace
// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace is
// closed before it and opened again after it. Without it the optional answer could not be used as
// a data column in question_data().
Q_DECLARE_METATYPE(std::optional<A>)
namespace {

class TestDevProcess : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> tree;

    // The log's texts without their time stamps.
    static QStringList logTexts()
    {
        // An unreadable or missing file gives an empty list, so after QFile::remove() an empty
        // result means that nothing was logged.
        QFile f(DevLog::file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        // Matches from the start of the line to the first closing bracket and the blank after it,
        // so "[x] neu" becomes "neu". A line without a stamp, such as the second line of a
        // multi-line text, passes unchanged.
        static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\] "));
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            out << QString(line).remove(stamp);
        return out;
    }

private slots:
    // Qt Test calls this before each test function and each data row. The shared defaults are
    // reset once the new tree is active, so that a devDryRun or devLogging set by an earlier test
    // does not carry over.
    void init()
    {
        tree = std::make_unique<MacTree>();
        tree->activate();
        Defaults::resetShared();
    }
    void cleanup() { tree.reset(); }

    // What one question ends with, by the clock: answers before and after
    // arming, the time-out and its absence after a late answer.
    void question_data()
    {
        QTest::addColumn<qint64>("atMs");
        QTest::addColumn<int>("action"); // 0 confirm, 1 alternative, 2 cancel, 3 close, 4 nothing
        QTest::addColumn<std::optional<A>>("expected");
        QTest::addColumn<QStringList>("log");
        const QString q = QStringLiteral("? Ports freigeben?");
        // 200 ms is below the 400 ms that a question needs to arm, so the confirmation is dropped
        // and the question stays open. The empty optional stands for "no answer yet".
        QTest::newRow("click at 0.2 s dropped") << 200ll << 0 << std::optional<A>() << QStringList{q};
        QTest::newRow("confirm at 0.5 s") << 500ll << 0 << std::optional<A>(A::confirm)
                                          << QStringList{q, QStringLiteral("→ bestätigt")};
        QTest::newRow("alternative at 1 s") << 1000ll << 1 << std::optional<A>(A::alternative)
                                            << QStringList{q, QStringLiteral("→ zweiter Weg")};
        // Cancel counts even at 100 ms, before arming, whereas a confirmation at 200 ms is
        // dropped.
        QTest::newRow("cancel at 0.1 s") << 100ll << 2 << std::optional<A>(A::cancel)
                                         << QStringList{q, QStringLiteral("→ abgebrochen")};
        // Closing the card during a question acts as a cancel and logs the same line.
        QTest::newRow("close while asking") << 300ll << 3 << std::optional<A>(A::cancel)
                                            << QStringList{q, QStringLiteral("→ abgebrochen")};
        QTest::newRow("confirm at 59 s") << 59000ll << 0 << std::optional<A>(A::confirm)
                                         << QStringList{q, QStringLiteral("→ bestätigt")};
        // The time-out falls at exactly 60000 ms and answers cancel; the row above shows that
        // 59000 ms is still in time for a confirmation.
        QTest::newRow("nobody answers") << 60000ll << 4 << std::optional<A>(A::cancel)
                                        << QStringList{q, QStringLiteral("→ abgebrochen")};
    }
    void question()
    {
        QFETCH(qint64, atMs);
        QFETCH(int, action);
        QFETCH(std::optional<A>, expected);
        QFETCH(QStringList, log);
        // Time moves only through advanceMs(), so the action comes at exactly atMs after the
        // question.
        ManualClock clock;
        DevProcess p(clock);
        QVERIFY(p.begin(DevProcess::Kind::ports, QStringLiteral("network"), QStringLiteral("Ports"),
                        {QStringLiteral("Suchen"), QStringLiteral("Beenden")}));
        // begin() has already logged its own line; removing the file makes the expected log start
        // with the question.
        QFile::remove(DevLog::file());
        QFuture<A> f = p.ask(QStringLiteral("Ports freigeben?"), QStringLiteral("Beenden"), QStringLiteral("Anders"));
        clock.advanceMs(atMs);
        // The cast ties the numbers 0, 1 and 2 of the data rows to the order of the enumerators
        // confirm, alternative and cancel. Reordering the enum would change what the rows test.
        if (action < 3)
            p.answer(A(action));
        else if (action == 3)
            p.close();
        // Checked before result(), which would block on a future that has not finished.
        QCOMPARE(f.isFinished(), expected.has_value());
        if (expected) {
            QCOMPARE(f.result(), *expected);
            QVERIFY(!p.question());
            QVERIFY(!p.isArmed());
        } else {
            QVERIFY(p.question());
        }
        // No late second answer from the time-out.
        clock.advanceMs(120000);
        // The dropped click is left out because its question is still open when the clock jumps
        // 120 s ahead, past the time-out, which adds to the log.
        if (expected)
            QCOMPARE(logTexts(), log);
        // An answer ends the question but not the run: phase and steps stay until the caller moves
        // on. This holds for the close row too, so close() during a question leaves the card in
        // place.
        QCOMPARE(p.phase(), DevProcess::Phase::asking);
        QCOMPARE(p.steps().size(), 2);
    }

    void arming()
    {
        ManualClock clock;
        DevProcess p(clock);
        p.begin(DevProcess::Kind::helpers, {}, QStringLiteral("Helfer"), {});
        QFuture<A> f = p.ask(QStringLiteral("?"), QStringLiteral("Ja"));
        // Probes the limit from both sides: at 399 ms the question is not armed, and one
        // millisecond later, at 400 ms, it is.
        clock.advanceMs(399);
        QVERIFY(!p.isArmed());
        clock.advanceMs(1);
        QVERIFY(p.isArmed());
        // A second question while one is pending is cancelled at once and
        // leaves the first untouched.
        QFuture<A> second = p.ask(QStringLiteral("Noch eine?"), QStringLiteral("Ja"));
        QVERIFY(second.isFinished());
        QCOMPARE(second.result(), A::cancel);
        QCOMPARE(p.question()->text, QStringLiteral("?"));
        // The refused question has not restarted the arming time of the first, so the confirmation
        // below still counts.
        QVERIFY(p.isArmed());
        p.answer(A::confirm);
        QCOMPARE(f.result(), A::confirm);
    }

    // A run whose card was closed while it worked writes nothing afterwards:
    // not into the empty card, not into the next run's card, and its late
    // question is answered cancel without touching the pending one.
    void closedRunWritesNothing()
    {
        ManualClock clock;
        DevProcess p(clock);
        DevRun helpers(p);
        QVERIFY(helpers.begin(DevProcess::Kind::helpers, {}, QStringLiteral("Hängende Helfer"),
                              {QStringLiteral("Scannen"), QStringLiteral("Beenden")}));
        QVERIFY(helpers.isCurrent());
        helpers.mark(0, S::running);
        // No question is pending here, so close() empties the card at once and the run stops being
        // current.
        p.close();
        QVERIFY(!helpers.isCurrent());
        helpers.note(QStringLiteral("spät"));
        QCOMPARE(p.phase(), DevProcess::Phase::idle);
        QCOMPARE(p.status(), QString());

        // The second run uses the same process while the stale handle still exists, which is the
        // case in which late writes could land in the wrong card.
        DevRun ports(p);
        QVERIFY(ports.begin(DevProcess::Kind::ports, {}, QStringLiteral("Ports"),
                            {QStringLiteral("Scannen"), QStringLiteral("Beenden")}));
        ports.mark(0, S::done, QStringLiteral("3000"));
        QFuture<A> asked = ports.ask(QStringLiteral("Port 3000 freigeben?"), QStringLiteral("Beenden"));
        // Taken after step 0 was marked done with "3000", so a late mark by the stale run, with
        // its "1 gefunden", would show up as a difference.
        const QList<DevProcess::Step> steps = p.steps();
        // Clears the lines of both begins and of the pending question, so that a single line from
        // the stale run would be noticed.
        QFile::remove(DevLog::file());

        // A stale handle reports no steps of its own and does not show those of the run that
        // replaced it.
        QCOMPARE(helpers.steps(), QList<DevProcess::Step>());
        helpers.mark(0, S::done, QStringLiteral("1 gefunden"));
        helpers.mark(1, S::skipped);
        helpers.note(QStringLiteral("spät"));
        helpers.setFraction(0.5);
        helpers.setPhase(DevProcess::Phase::working);
        QFuture<A> late = helpers.ask(QStringLiteral("„node“ beenden?"), QStringLiteral("Beenden"));
        QVERIFY(late.isFinished());
        QCOMPARE(late.result(), A::cancel);
        helpers.finish(DevProcess::Outcome::cancelled, QStringLiteral("Abgebrochen – es läuft weiter."));

        QCOMPARE(p.title(), QStringLiteral("Ports"));
        QCOMPARE(p.phase(), DevProcess::Phase::asking);
        QCOMPARE(p.steps(), steps);
        QCOMPARE(p.status(), QString());
        QVERIFY(!p.fraction());
        QCOMPARE(p.summary(), QString());
        QCOMPARE(p.question()->text, QStringLiteral("Port 3000 freigeben?"));
        QCOMPARE(logTexts(), QStringList());
        // The pending question must be armed before it can be confirmed; a click before armingMs
        // would be dropped and result() below would wait for an answer.
        clock.advanceMs(DevProcess::armingMs);
        p.answer(A::confirm);
        QCOMPARE(asked.result(), A::confirm);
        QVERIFY(ports.isCurrent());
    }

    void beginMarkFinishClose()
    {
        ManualClock clock;
        DevProcess p(clock);
        // Set before begin(), which marks its log line with "(Trockenlauf)" when this is on. The
        // closing line has no such mark.
        Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        QVERIFY(p.begin(DevProcess::Kind::project, QStringLiteral("folder"), QStringLiteral("Projekte"),
                        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(p.phase(), DevProcess::Phase::measuring);
        // Steps are numbered from 0 in the order given and start out waiting with no detail; u'a'
        // + i yields the titles a, b and c.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(p.steps().at(i), (DevProcess::Step{i, QString(QChar(u'a' + i)), S::waiting, {}}));
        // One run at a time.
        QVERIFY(!p.begin(DevProcess::Kind::ports, {}, QStringLiteral("Ports"), {}));
        QCOMPARE(p.title(), QStringLiteral("Projekte"));

        // With three steps the valid indexes are 0 to 2; 5 and -1 are ignored, as the states
        // checked after finish() confirm.
        p.mark(5, S::done);
        p.mark(-1, S::done);
        p.mark(1, S::running, QStringLiteral("12 MB"));
        // Marking again without a detail keeps the earlier "12 MB" instead of clearing it.
        p.mark(1, S::running);
        QCOMPARE(p.steps().at(1).detail, QStringLiteral("12 MB"));
        p.mark(0, S::done);
        p.note(QStringLiteral("läuft"));
        p.setFraction(0.5);
        // An ok ending settles what is still open: step 1 goes from running to done and step 2
        // from waiting to nothing. The note and the fraction describe work in progress and are
        // cleared.
        p.finish(DevProcess::Outcome::ok, QStringLiteral("fertig"));
        QCOMPARE(p.steps().at(0).state, S::done);
        QCOMPARE(p.steps().at(1).state, S::done);
        QCOMPARE(p.steps().at(2).state, S::nothing);
        QVERIFY(p.status().isEmpty());
        QVERIFY(!p.fraction());
        // Just two lines for the whole run: marks, notes and fractions are not logged.
        QCOMPARE(logTexts(), (QStringList{QStringLiteral("▶ Projekte (Trockenlauf)"),
                                          QStringLiteral("✓ Projekte: fertig")}));
        p.close();
        QCOMPARE(p.phase(), DevProcess::Phase::idle);
        QVERIFY(p.steps().isEmpty() && !p.kind() && !p.outcome());
        // Title and symbol outlive close(), while steps, kind and outcome are emptied, so an idle
        // process may still carry the name of its last run.
        QCOMPARE(p.title(), QStringLiteral("Projekte"));
        QCOMPARE(p.symbol(), QStringLiteral("folder"));
    }

    // A hold keeps the idle card for one tool: nothing else begins, and it
    // cannot be taken while a run is open.
    void hold()
    {
        ManualClock clock;
        DevProcess p(clock);
        QVERIFY(p.hold());
        // A hold is exclusive: a second one fails until release() is called.
        QVERIFY(!p.hold());
        QVERIFY(!p.begin(DevProcess::Kind::ports, QString(), QStringLiteral("Ports"), {QStringLiteral("Scannen")}));
        QCOMPARE(p.phase(), DevProcess::Phase::idle);
        p.release();
        QVERIFY(p.isFree());
        QVERIFY(p.begin(DevProcess::Kind::ports, QString(), QStringLiteral("Ports"), {QStringLiteral("Scannen")}));
        QVERIFY(!p.hold());
        p.finish(DevProcess::Outcome::nothing, QString());
        // A finished run still occupies the card. It takes close(), not finish(), before a hold
        // can be had.
        QVERIFY(!p.hold());
        p.close();
        QVERIFY(p.hold());
    }

    void finishClosesOpenSteps_data()
    {
        // Each row gives the outcome and then the states in which a running and a waiting step
        // must end.
        QTest::addColumn<DevProcess::Outcome>("outcome");
        QTest::addColumn<S>("running");
        QTest::addColumn<S>("waiting");
        // Ok is the one outcome that turns a running step into done; a waiting step was not
        // reached and becomes nothing.
        QTest::newRow("ok") << DevProcess::Outcome::ok << S::done << S::nothing;
        QTest::newRow("nothing") << DevProcess::Outcome::nothing << S::nothing << S::nothing;
        QTest::newRow("cancelled") << DevProcess::Outcome::cancelled << S::skipped << S::skipped;
        QTest::newRow("failed") << DevProcess::Outcome::failed << S::skipped << S::skipped;
    }
    void finishClosesOpenSteps()
    {
        QFETCH(DevProcess::Outcome, outcome);
        QFETCH(S, running);
        QFETCH(S, waiting);
        ManualClock clock;
        DevProcess p(clock);
        p.begin(DevProcess::Kind::browser, {}, QStringLiteral("B"),
                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        // Step 0 is already settled and must stay skipped for each outcome, even for ok.
        p.mark(0, S::skipped);
        p.mark(1, S::running);
        p.finish(outcome, {});
        QCOMPARE(p.steps().at(0).state, S::skipped);
        QCOMPARE(p.steps().at(1).state, running);
        QCOMPARE(p.steps().at(2).state, waiting);
    }

    // "devLogging": only a stored false silences the log; old lines stay.
    void logSwitch_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("writes");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        // A text that spells "false" is not a stored bool and leaves the log on.
        QTest::newRow("text") << QVariant(QStringLiteral("false")) << true;
    }
    void logSwitch()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, writes);
        // Written before the switch is set, so this line is expected in all rows, also in the one
        // that silences the rest.
        DevLog::write(QStringLiteral("alt"));
        Defaults::shared().setValue(QStringLiteral("devLogging"), stored);
        ManualClock clock;
        DevProcess p(clock);
        p.begin(DevProcess::Kind::aiTools, {}, QStringLiteral("KI"), {});
        p.finish(DevProcess::Outcome::nothing, QStringLiteral("nichts"));
        QCOMPARE(p.phase(), DevProcess::Phase::finished);
        const QStringList expected = writes ? QStringList{QStringLiteral("alt"), QStringLiteral("▶ KI"),
                                                          QStringLiteral("✓ KI: nichts")}
                                            : QStringList{QStringLiteral("alt")};
        QCOMPARE(logTexts(), expected);
    }

    void logFile()
    {
        // The log folder does not exist yet, so the first write has to create it along with the
        // file.
        QVERIFY(!QFile::exists(tree->userPath(QStringLiteral("Library/Logs/Quorvel"))));
        DevLog::write(QStringLiteral("eins\nzwei"), QDateTime(QDate(2026, 12, 15), QTime(3, 39, 53)));
        QFile f(DevLog::file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // A line break inside the text is kept and gets no stamp of its own; the entry ends with
        // one more line break.
        QVERIFY2(text.endsWith(QStringLiteral("] eins\nzwei\n")), qPrintable(text));
        QVERIFY(text.startsWith(u'[') && text.contains(QLatin1String("2026")));
        DevLog::clear();
        // Clearing twice on purpose: the second call finds no file and must cope with that. The
        // next write creates it anew.
        DevLog::clear();
        QVERIFY(!QFile::exists(DevLog::file()));
        DevLog::write(QStringLiteral("neu"));
        QCOMPARE(logTexts(), QStringList{QStringLiteral("neu")});
    }

    void germanStamp()
    {
        // The default locale applies to the whole process, so it is set to C again at the end and
        // does not leak into other code.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(DevLog::stamp(QDateTime(QDate(2026, 12, 15), QTime(3, 39, 53))),
                 QStringLiteral("15.12.2026, 03:39:53"));
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

// Runs the tests with a core application, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDevProcess)
#include "tst_devprocess.moc"
