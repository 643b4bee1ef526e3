// The tile motions on a hand-driven clock: a runner keeps motion for whole
// cycles, the typed symbol types, blinks and rests, and the symbol views come
// to rest in their normal pose.
#include "ui-kit/KitTestSupport.h"
#include "Clock.h"
#include "CycleRunner.h"
#include "Kit.h"
#include "MotionClock.h"
#include "TypedCode.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

using Wishes = QList<QPair<int, bool>>; // at ms: motion wanted or not

namespace {
// Plays the wishes on the clock and returns the times at which `running` changed.
QList<int> playRunner(ManualClock &clock, CycleRunner &runner, const Wishes &wishes, int untilMs)
{
    QList<int> changes;
    const qint64 start = clock.monotonicMs();
    QObject::connect(&runner, &CycleRunner::runningChanged, &runner,
                     [&] { changes << int(clock.monotonicMs() - start); });
    // Wishes must be in ascending order, as the clock is moved by the difference: from 500 to 800
    // it advances 300. Timers due in that gap fire before the wish is set.
    for (const auto &[at, wanted] : wishes) {
        clock.advanceMs(at - (clock.monotonicMs() - start));
        runner.set(wanted);
    }
    // Runs the rest of the time, so cycles still under way after the last wish can end and be
    // recorded.
    clock.advanceMs(untilMs - (clock.monotonicMs() - start));
    return changes;
}

// One recorded state of the typed symbol: milliseconds since the recording began, characters
// shown, caret shown.
struct TypedStep
{
    int at;
    int chars;
    bool caret;
    // Compares the three fields; QCOMPARE needs it to compare lists of steps.
    bool operator==(const TypedStep &) const = default;
};

QList<TypedStep> playTyped(ManualClock &clock, TypedCode &typed, const Wishes &wishes, int untilMs)
{
    QList<TypedStep> steps;
    const qint64 start = clock.monotonicMs();
    auto note = [&] {
        const int at = int(clock.monotonicMs() - start);
        // Two signals at the same moment become one step. At 740 ms both the third character
        // arrives and the caret goes; the second signal overwrites the step of the first, leaving
        // {740, 3, false} whichever came first.
        if (!steps.isEmpty() && steps.last().at == at)
            steps.last() = {at, typed.chars(), typed.caret()};
        else
            steps << TypedStep{at, typed.chars(), typed.caret()};
    };
    // Both signals lead to the same note, which reads both values afresh, so a step holds the full
    // state and not just what changed.
    QObject::connect(&typed, &TypedCode::charsChanged, &typed, note);
    QObject::connect(&typed, &TypedCode::caretChanged, &typed, note);
    for (const auto &[at, wanted] : wishes) {
        clock.advanceMs(at - (clock.monotonicMs() - start));
        typed.setActive(wanted);
    }
    clock.advanceMs(untilMs - (clock.monotonicMs() - start));
    return steps;
}
} // namespace

} // namespace
QT_BEGIN_NAMESPACE
namespace QTest {
// Specialisations belong in the namespace of their template, so the unnamed namespace is closed
// before this and opened again after it. It has to stand before the first QCOMPARE of steps.
template <> inline char *toString(const TypedStep &s)
{
    // QTest frees the text with delete[], so it must be a copy made by qstrdup. {340, 1, true}
    // reads "340ms:1|" in a failure message, and a step without caret ends in a blank.
    return qstrdup(QByteArray::number(s.at) + "ms:" + QByteArray::number(s.chars) + (s.caret ? "|" : " "));
}
} // namespace QTest
QT_END_NAMESPACE
namespace {

// The tests that need time each make their own ManualClock, so no timer of one can reach into
// another.
class TestMotion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
    }

    // Cycle of 1300 ms throughout.
    void runnerKeepsWholeCycles_data()
    {
        QTest::addColumn<Wishes>("wishes");
        QTest::addColumn<QList<int>>("changes");
        QTest::newRow("never") << Wishes{} << QList<int>{};
        // Released at 200 ms, but the cycle that began at 0 runs to its end at 1300.
        QTest::newRow("short pulse: one whole cycle") << Wishes{{0, true}, {200, false}} << QList<int>{0, 1300};
        // The wish is back at 800, so at 1300 a second cycle follows without a change of
        // `running`. Release at 1400 falls into that one, which ends at 2600.
        QTest::newRow("off and on within a cycle: no restart")
            << Wishes{{0, true}, {500, false}, {800, true}, {1400, false}} << QList<int>{0, 2600};
        // 3500 lies in the third cycle, from 2600 to 3900, and that cycle is played out.
        QTest::newRow("held over three cycles") << Wishes{{0, true}, {3500, false}} << QList<int>{0, 3900};
        // The clock reaches 1300 before the wish is withdrawn, so the cycle's end still finds
        // motion wanted and a second cycle begins.
        QTest::newRow("off exactly at a cycle's end") << Wishes{{0, true}, {1300, false}} << QList<int>{0, 2600};
        // After the rest at 1300 cycles are counted from the new start: 2000 plus 1300 is 3300.
        QTest::newRow("second pulse after rest starts anew")
            << Wishes{{0, true}, {100, false}, {2000, true}, {2100, false}} << QList<int>{0, 1300, 2000, 3300};
    }
    void runnerKeepsWholeCycles()
    {
        QFETCH(Wishes, wishes);
        QFETCH(QList<int>, changes);
        ManualClock clock;
        // The length is given in seconds, while the tables count milliseconds. The clock is
        // declared first and so outlives the runner that uses it.
        CycleRunner runner(1.3, clock);
        // 8000 ms lies well beyond the latest expected change at 3900, so a surplus cycle would
        // show up as further entries.
        QCOMPARE(playRunner(clock, runner, wishes, 8000), changes);
        QVERIFY(!runner.running());
        // A runner at rest must leave no timer behind.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void runnerStopsAtOnce()
    {
        ManualClock clock;
        CycleRunner runner(1.3, clock);
        QSignalSpy spy(&runner, &CycleRunner::runningChanged);
        runner.set(true);
        // In the middle of a cycle, where withdrawing the wish alone would let it run on to 1300.
        clock.advanceMs(600);
        runner.stop();
        QVERIFY(!runner.running());
        clock.advanceMs(5000);
        // One change for the start and one for the stop; the old cycle's end at 1300, passed in
        // the advance above, must add none.
        QCOMPARE(spy.count(), 2);
        // A stop forgets the wish: a later cycle end does not restart.
        runner.set(true);
        QVERIFY(runner.running());
    }

    void typedCodeSteps_data()
    {
        QTest::addColumn<Wishes>("wishes");
        QTest::addColumn<QList<TypedStep>>("steps");
        // Typing 340/200/200 ms, then caret blinks of 530 ms off and 530 ms on.
        const QList<TypedStep> typingAndTwoBlinks{{0, 0, true},     {340, 1, true},   {540, 2, true},
                                                  {740, 3, false},  {1270, 3, true},  {1800, 3, false},
                                                  {2330, 3, true},  {2860, 3, false}};
        // No steps at all: `appear` is called before the recording begins, and without a wish
        // nothing changes afterwards.
        QTest::newRow("never active: whole, no caret") << Wishes{} << QList<TypedStep>{};
        // The symbol is wanted for only 100 ms and still plays the sequence to its end at 2860.
        QTest::newRow("short pulse: types and blinks twice") << Wishes{{0, true}, {100, false}} << typingAndTwoBlinks;
        // The second wish at 400 meets typing that began at 0; a restart would bring the
        // characters back to 0 and add steps.
        QTest::newRow("active again while typing: no restart")
            << Wishes{{0, true}, {100, false}, {400, true}, {500, false}} << typingAndTwoBlinks;
        QList<TypedStep> held = typingAndTwoBlinks;
        // Still wanted at 2860, so a third blink begins there. Release at 3000 doesn't cut it
        // short: the caret returns at 3390 and goes at 3920.
        held << TypedStep{3390, 3, true} << TypedStep{3920, 3, false};
        QTest::newRow("held: blinks on until released") << Wishes{{0, true}, {3000, false}} << held;
    }
    void typedCodeSteps()
    {
        QFETCH(Wishes, wishes);
        QFETCH(QList<TypedStep>, steps);
        ManualClock clock;
        TypedCode typed(clock);
        typed.appear();
        QCOMPARE(playTyped(clock, typed, wishes, 10000), steps);
        // At rest the symbol is whole, with its three characters and no caret, also in the row
        // that was never active.
        QCOMPARE(typed.chars(), 3);
        QVERIFY(!typed.caret());
        QVERIFY(!typed.isTyping());
    }

    void typedCodeLeavingStopsAtOnce()
    {
        ManualClock clock;
        TypedCode typed(clock);
        typed.appear();
        typed.setActive(true);
        // Past the first character at 340 and before the second at 540, so exactly one is shown.
        clock.advanceMs(400);
        QCOMPARE(typed.chars(), 1);
        typed.disappear();
        QCOMPARE(typed.chars(), 3);
        QVERIFY(!typed.caret());
        // The spies are made after `disappear`, so they count just what comes later and not the
        // jump to the whole symbol.
        QSignalSpy chars(&typed, &TypedCode::charsChanged);
        QSignalSpy caret(&typed, &TypedCode::caretChanged);
        clock.advanceMs(5000);
        QCOMPARE(chars.count() + caret.count(), 0);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void typedCodeShares()
    {
        // Arguments below and above the range are held at 0 and 1; the steps between are uneven,
        // 0.36 after one and 0.64 after two.
        QCOMPARE(TypedCode::share(-1), 0.0);
        QCOMPARE(TypedCode::share(1), 0.36);
        QCOMPARE(TypedCode::share(2), 0.64);
        QCOMPARE(TypedCode::share(7), 1.0);
    }

    // The views on the motion clock: after a pulse's cycle they are back in
    // their rest pose, however far their animations had come.
    void viewsComeToRest_data()
    {
        // The first path in `restProperties` must be one that moves, since the test waits for it
        // to leave its rest value; the others are compared at the end.
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("restProperties");
        QTest::addColumn<int>("cycleMs");
        QTest::newRow("spinning") << QStringLiteral("SpinningSymbol { name: \"arrow.triangle.2.circlepath\"; seconds: 1.6 }")
                                  << QStringList{QStringLiteral("icon.rotation")} << 1600;
        QTest::newRow("rocking") << QStringLiteral("RockingTrash {}")
                                 << QStringList{QStringLiteral("tilt"), QStringLiteral("lidLift"), QStringLiteral("lidTilt")}
                                 << 1430;
        // 3000 ms covers the typing and two blinks, which are over at 2860.
        QTest::newRow("typed") << QStringLiteral("TypedCodeSymbol { symbol: \"chevron.left.forwardslash.chevron.right\" }")
                               << QStringList{QStringLiteral("typing.chars"), QStringLiteral("typing.caret")} << 3000;
        // The panel's tile symbols: each name its motion, in 1.3-s cycles;
        // the globe turns on to the end of its own 2.4-s turn.
        const QStringList pose{QStringLiteral("tileSymbol.y"), QStringLiteral("tileSymbol.scale"),
                               QStringLiteral("tileSymbol.rotation"), QStringLiteral("tileSymbol.opacity")};
        for (const auto &[name, moving] : {std::pair{"sparkles", "tileSymbol.y"},
                                           {"shippingbox", "tileSymbol.y"},
                                           {"brain", "tileSymbol.scale"},
                                           {"powerplug", "tileSymbol.rotation"},
                                           {"wrench.and.screwdriver", "tileSymbol.rotation"},
                                           {"folder", "tileSymbol.opacity"}}) {
            // Puts the moving property in front and the rest of the pose behind it: for "brain"
            // scale, then y, rotation and opacity. The properties that should stay still are thus
            // checked too.
            QStringList rest{QLatin1String(moving)};
            for (const QString &p : pose) {
                if (p != QLatin1String(moving))
                    rest << p;
            }
            QTest::newRow(qPrintable(QStringLiteral("tile %1").arg(QLatin1String(name))))
                << QStringLiteral("TileSymbol { name: \"%1\" }").arg(QLatin1String(name)) << rest << 1300;
        }
        QTest::newRow("tile globe") << QStringLiteral("TileSymbol { name: \"globe\" }")
                                    << QStringList{QStringLiteral("icon.rotation")} << 2400;
    }
    void viewsComeToRest()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, restProperties);
        QFETCH(int, cycleMs);
        ManualClock clock;
        // Set before the view is created, so that it starts on the manual clock. The guard is
        // declared before the engine and the view, so these are gone when it runs, and the clock
        // itself goes last.
        MotionClock::set(&clock);
        auto restore = qScopeGuard([] { MotionClock::set(nullptr); });

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // An id can't be reached from C++, so the view gets the id v and the wrapper offers it as
        // the property `view`. The id is put in by replacing " {", which turns "RockingTrash {}"
        // into "RockingTrash { id: v;}"; a snippet may therefore contain " {" just once.
        const QString wrapped = QStringLiteral("import QtQuick\nimport Quorvel.Screens\nimport Quorvel.Screens.Dashboard\n"
                                               "import Quorvel.Screens.MenuBar\nItem { width: 40; height: 40\n"
                                               "property alias view: v\n%1 }")
                                    .arg(QString(qml).replace(QLatin1String(" {"), QLatin1String(" { id: v;")));
        component.setData(wrapped.toUtf8(), QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject *view = root->property("view").value<QObject *>();
        // Reads a dotted path. For "tileSymbol.y" it looks for a property `tileSymbol` of the
        // view, failing that for a descendant with that object name, and then reads `y` there. A
        // single name such as "tilt" is read from the view itself.
        auto read = [view](const QString &path) {
            QObject *o = view;
            const QStringList parts = path.split(QLatin1Char('.'));
            for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
                o = o->property(parts[i].toLatin1()).value<QObject *>();
                if (!o)
                    o = view->findChild<QObject *>(parts[i]);
            }
            return o ? o->property(parts.last().toLatin1()) : QVariant();
        };
        // The rest pose is taken from the view before it is activated, so the table needs no
        // values for it.
        QVariantList rest;
        for (const QString &p : restProperties)
            rest << read(p);

        view->setProperty("isActive", true);
        // The animations run on the display's own timer: wait until they left the rest pose.
        QTRY_VERIFY(read(restProperties.first()) != rest.first());
        view->setProperty("isActive", false);
        // The clock has stood still since activation, so this lands exactly on the cycle's end.
        // The values are compared without waiting: the pose must be back at once, not fade back.
        clock.advanceMs(cycleMs);
        for (qsizetype i = 0; i < restProperties.size(); ++i)
            QCOMPARE(read(restProperties[i]), rest[i]);
    }
};

} // namespace

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
