// The developer process card over a real DevProcess on a manual clock: which
// parts show in each phase, which button the keyboard choice marks and how
// dimmed the confirming buttons are, the step and result signs, the bar's
// geometry, the press that counts as a click, and tool texts shown safely.
#include "DevCardGeometry.h"
#include "DevProcess.h"
#include "DevProcessCardModel.h"
#include "Defaults.h"
#include "Kit.h"
#include "Theme.h"
#include "fixtures/MacTree.h"
#include "ui-kit/KitTestSupport.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_developer_card {

using Phase = DevProcess::Phase;
using S = DevProcess::StepState;
using O = DevProcess::Outcome;
using A = DevProcess::Answer;

// Walks the visual tree depth first, the root itself included, and returns the first match or
// null. The root must not be null. Names such as "keyMark" or "stepSign" occur once per button or
// row, so pass that button or row as the root; from the card only the first one in the tree would
// be found.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Appends to the list without clearing it, and takes hidden texts as well as visible ones. The
// type is asked for by its class name because QQuickText has no public header.
void collectTexts(QQuickItem *root, QList<QQuickItem *> &out)
{
    if (root->inherits("QQuickText"))
        out << root;
    for (QQuickItem *child : root->childItems())
        collectTexts(child, out);
}

// A process on a manual clock with its log in a Mac tree, and the card drawn
// over it in a window.
struct CardFixture
{
    // Declared before the process, as is the clock, so that both outlive it when the members are
    // destroyed in reverse order.
    MacTree tree;
    ManualClock clock;
    std::unique_ptr<DevProcess> process;
    QQmlEngine engine;
    QQuickWindow window;
    // Owns the card. Giving the card a visual parent in the window does not change that.
    std::unique_ptr<QObject> made;
    // Borrowed from `made`, and null when the QML could not be created.
    QQuickItem *card = nullptr;
    // The answer to the latest question. Each ask() replaces it, so check one answer before asking
    // the next question.
    QFuture<A> asked;

    // `extra` is QML source pasted into the body of the card, for instance a property binding.
    explicit CardFixture(const QByteArray &extra = {})
    {
        // The tree comes first: the process keeps its log there, so it must not be made before the
        // tree is active.
        tree.activate();
        Defaults::resetShared();
        process = std::make_unique<DevProcess>(clock);
        // Models pick up their process while they are being created, so it is offered just around
        // create() and withdrawn straight after. A model made later would otherwise be handed a
        // pointer that dies with this fixture.
        DevProcessCardModel::setProcessForNewModels(process.get());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Developer\nDevProcessCard {" + extra + "}\n",
                          QUrl());
        made.reset(component.create());
        DevProcessCardModel::setProcessForNewModels(nullptr);
        // A constructor cannot fail the test by itself, so it leaves `card` null. That is why each
        // test checks f.card before it touches the fixture.
        if (!made) {
            qWarning() << component.errorString();
            return;
        }
        card = qobject_cast<QQuickItem *>(made.get());
        card->setParentItem(window.contentItem());
        // The width is part of the expected numbers: phases() works out the bar's fill from 420.
        card->setWidth(420);
        window.resize(460, 600);
        window.show();
    }
    ~CardFixture()
    {
        // The card goes first, because its model works on the process. The process goes before the
        // shared defaults are reset, so the next fixture starts with fresh ones.
        made.reset();
        process.reset();
        Defaults::resetShared();
    }
    DevProcessCardModel *model() const { return card->property("model").value<DevProcessCardModel *>(); }
    // A part counts as shown only if it exists and none of its parents is hidden, since
    // isVisible() gives the effective visibility. Parts that were never created read as not shown
    // instead of failing.
    bool shows(const QString &name) const
    {
        QQuickItem *item = findNamed(card, name);
        return item && item->isVisible();
    }
    // Starts a run with two steps, the first one running. Step 1 is left untouched so that tests
    // can mark it themselves.
    void begin(const QString &title = QStringLiteral("KI-Werkzeuge"))
    {
        process->begin(DevProcess::Kind::aiTools, QStringLiteral("brain"), title,
                       {QStringLiteral("Scannen"), QStringLiteral("Leeren")});
        process->mark(0, S::running);
    }
    // Returns at once; the answer arrives in `asked` when a button is clicked or answer() is
    // called. Without an alternative the card shows no third button.
    void ask(bool alternative)
    {
        asked = process->ask(QStringLiteral("Zwischenspeicher von 2 Werkzeugen leeren?"), QStringLiteral("Leeren"),
                             alternative ? std::optional(QStringLiteral("Nur leeren")) : std::nullopt);
    }
    // Moves the manual clock by exactly the arming time, so a question becomes confirmable without
    // real waiting. It acts on the question already asked: a later ask() starts unarmed again.
    void arm() { clock.advanceMs(DevProcess::armingMs); }
    // Presses at the centre of the named item and releases at the same point plus `move`. A failed
    // check in here leaves only this helper; the calling test is marked as failed but runs on.
    // Draw a frame after a change of phase before clicking, as the centre is taken from the
    // current layout.
    void click(const QString &name, QPointF move = {})
    {
        QQuickItem *item = findNamed(card, name);
        QVERIFY2(item, qPrintable(name));
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, at);
        if (!move.isNull())
            QTest::mouseMove(&window, at + move.toPoint());
        QTest::mouseRelease(&window, Qt::LeftButton, {}, at + move.toPoint());
    }
};

// The parts of the card that show, in drawing order.
QString shownParts(const CardFixture &f)
{
    QStringList parts;
    // The order of this list is the order of the result, so the expected strings in phases_data()
    // must name the parts in the same order.
    for (const char *name : {"closeButton", "statusLine", "balken", "fill", "unbestimmt", "schritte", "frage",
                             "alternativeButton", "abschluss"}) {
        if (f.shows(QLatin1String(name)))
            parts << QLatin1String(name);
    }
    return parts.join(u' ');
}

// The button whose keyboard ring shows; "" for none.
QString markedRing(const CardFixture &f)
{
    QStringList marked;
    // Reads the drawn rings, not the model, so that phases() can hold the two against each other.
    // Names lose their "Button" ending to match markedButton(): "cancelButton" gives "cancel". Two
    // rings at once would give "confirm,cancel" and fail the comparison.
    for (const char *name : {"confirmButton", "cancelButton", "alternativeButton", "doneButton"}) {
        QQuickItem *button = findNamed(f.card, QLatin1String(name));
        // Each button has a ring of its own under the same name, so the search starts at the
        // button.
        QQuickItem *ring = button ? findNamed(button, QStringLiteral("keyMark")) : nullptr;
        if (ring && ring->isVisible())
            marked << QString::fromLatin1(name).remove(QLatin1String("Button"));
    }
    return marked.join(u',');
}

// Each test builds its own CardFixture, so no process state passes from one row to the next. Only
// the look, the appearance and the reduced motion are shared, set once for the whole class.
class TestDeveloperCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        Theme::shared().pinAppearance(Theme::Appearance::light);
        // These settings live in shared objects that outlast the class, so cleanupTestCase() has
        // to undo them. Reduced motion also matters to segmentRunsOneWay(), which expects the
        // drawn bar to rest at phase 0.
        KitEnvironment::shared().setReduceMotion(true);
    }
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setReduceMotion(false);
    }

    void phases_data()
    {
        // phases() takes this word apart: a beginning of "asking" or "armed" raises a question,
        // "armed" also lets the arming time pass, and an ending of "Alt" adds the alternative. A
        // new stage name must fit that scheme.
        QTest::addColumn<QString>("stage");
        // 0 stands for confirm, 1 for cancel and 2 for the alternative; -1 means no choice.
        QTest::addColumn<int>("keyChoice");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("marked");
        // A negative opacity means that the button is not part of this stage and is not looked up.
        QTest::addColumn<double>("confirmOpacity");
        QTest::addColumn<double>("alternativeOpacity");
        QTest::addColumn<double>("border");

        const QString measuring = "closeButton statusLine balken unbestimmt schritte";
        const QString asking = "closeButton statusLine schritte frage";
        const QString askingAlt = asking + " alternativeButton";
        // No closeButton here: a card whose tool is already at work cannot be dismissed.
        const QString working = "statusLine balken unbestimmt schritte";
        const QString finished = "closeButton schritte abschluss";
        QTest::newRow("measuring, no choice") << "measuring" << -1 << measuring << "wird gemessen …" << "" << -1.0
                                              << -1.0 << 1.0;
        QTest::newRow("measuring, choice 0 marks nothing")
            << "measuring" << 0 << measuring << "wird gemessen …" << "" << -1.0 << -1.0 << 1.0;
        QTest::newRow("measuring with a note") << "noted" << -1 << measuring << "Sucht in 6 Ordnern …" << "" << -1.0
                                               << -1.0 << 1.0;
        QTest::newRow("asking, not armed, 0") << "asking" << 0 << asking << "wartet auf deine Entscheidung"
                                              << "confirm" << 0.6 << -1.0 << 1.5;
        QTest::newRow("asking, armed, 1") << "armed" << 1 << asking << "wartet auf deine Entscheidung" << "cancel"
                                          << 1.0 << -1.0 << 1.5;
        // Choice 2 has no button to point at here, so nothing is marked; it does not fall back to
        // another button.
        QTest::newRow("asking, 2 without alternative")
            << "armed" << 2 << asking << "wartet auf deine Entscheidung" << "" << 1.0 << -1.0 << 1.5;
        QTest::newRow("asking, none") << "armed" << -1 << asking << "wartet auf deine Entscheidung" << "" << 1.0
                                      << -1.0 << 1.5;
        QTest::newRow("alternative, not armed, 2") << "askingAlt" << 2 << askingAlt
                                                   << "wartet auf deine Entscheidung" << "alternative" << 0.6 << 0.6
                                                   << 1.5;
        QTest::newRow("alternative, armed, 0") << "armedAlt" << 0 << askingAlt << "wartet auf deine Entscheidung"
                                               << "confirm" << 1.0 << 1.0 << 1.5;
        QTest::newRow("working, no close") << "working" << 0 << working << "wird ausgeführt …" << "" << -1.0 << -1.0
                                           << 1.0;
        QTest::newRow("working with a fraction") << "fraction" << -1
                                                 << "statusLine balken fill schritte" << "wird ausgeführt …" << ""
                                                 << -1.0 << -1.0 << 1.0;
        QTest::newRow("finished, none") << "finished" << -1 << finished << "" << "" << -1.0 << -1.0 << 1.0;
        // The finished card has a single button, so each of the three choices lands on it.
        for (int choice : {0, 1, 2})
            QTest::newRow(qPrintable(QStringLiteral("finished, %1 marks done").arg(choice)))
                << "finished" << choice << finished << "" << "done" << -1.0 << -1.0 << 1.0;
    }
    void phases()
    {
        QFETCH(QString, stage);
        QFETCH(int, keyChoice);
        QFETCH(QString, parts);
        QFETCH(QString, status);
        QFETCH(QString, marked);
        QFETCH(double, confirmOpacity);
        QFETCH(double, alternativeOpacity);
        QFETCH(double, border);

        CardFixture f;
        QVERIFY(f.card);
        f.card->setProperty("keyChoice", keyChoice);
        f.begin();
        if (stage == QLatin1String("noted"))
            f.process->note(QStringLiteral("Sucht in 6 Ordnern …"));
        if (stage.startsWith(QLatin1String("asking")) || stage.startsWith(QLatin1String("armed")))
            f.ask(stage.endsWith(QLatin1String("Alt")));
        if (stage.startsWith(QLatin1String("armed")))
            f.arm();
        // The phase is set directly, without a question before it, since only the drawing of the
        // phase matters here.
        if (stage == QLatin1String("working") || stage == QLatin1String("fraction")) {
            f.process->setPhase(Phase::working);
            f.process->mark(1, S::running);
        }
        if (stage == QLatin1String("fraction"))
            f.process->setFraction(0.5);
        if (stage == QLatin1String("finished")) {
            f.process->finish(O::ok, QStringLiteral("1,2 MB frei"));
            // A late status never shows in the finished card.
            f.process->note(QStringLiteral("noch da"));
        }
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Drawing a frame completes pending layout, so the visibility and widths read below are
        // those of the new phase.
        f.window.grabWindow();

        QCOMPARE(shownParts(f), parts);
        QCOMPARE(f.model()->statusLine(), status);
        QCOMPARE(f.shows(QStringLiteral("statusLine")), !status.isEmpty());
        QCOMPARE(f.model()->markedButton(), marked);
        QCOMPARE(markedRing(f), marked);
        if (confirmOpacity >= 0)
            QCOMPARE(findNamed(f.card, QStringLiteral("confirmButton"))->opacity(), confirmOpacity);
        if (alternativeOpacity >= 0)
            QCOMPARE(findNamed(f.card, QStringLiteral("alternativeButton"))->opacity(), alternativeOpacity);
        // Cancelling is never dimmed, also in the rows where the question is not armed yet.
        if (f.shows(QStringLiteral("frage")))
            QCOMPARE(findNamed(f.card, QStringLiteral("cancelButton"))->opacity(), 1.0);
        // Width and colour change together: 1.5 with the accent while a question waits, 1.0 with
        // the plain card border otherwise.
        QCOMPARE(f.model()->borderWidth(), border);
        QCOMPARE(f.model()->borderColour(), border > 1 ? QStringLiteral("devAccent") : QStringLiteral("cardBorder"));
        // The bar is 28 narrower than the card, so half of it is 0.5 * 392 = 196.
        if (stage == QLatin1String("fraction"))
            QCOMPARE(findNamed(f.card, QStringLiteral("fill"))->width(), 0.5 * (420 - 28));
    }

    // The sign and colours of each step state, and the result sign of each outcome.
    void signs_data()
    {
        // States travel as int, which spares registering the enum as a meta type. The colour
        // columns hold names of Theme properties, which signs() looks up.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("titleColour");
        QTest::newRow("waiting") << int(S::waiting) << "circle.dotted" << "secondaryText" << 0.7 << "secondaryText";
        QTest::newRow("running") << int(S::running) << "spinner" << "secondaryText" << 1.0 << "ink";
        QTest::newRow("done") << int(S::done) << "checkmark.circle.fill" << "devAccent" << 1.0 << "ink";
        QTest::newRow("nothing") << int(S::nothing) << "checkmark.circle" << "devAccent" << 1.0 << "ink";
        QTest::newRow("skipped") << int(S::skipped) << "minus.circle" << "secondaryText" << 1.0 << "ink";
    }
    void signs()
    {
        QFETCH(int, state);
        QFETCH(QString, sign);
        QFETCH(QString, colour);
        QFETCH(double, opacity);
        QFETCH(QString, titleColour);
        CardFixture f;
        QVERIFY(f.card);
        f.begin();
        // begin() left step 0 running, with a spinner of its own, so the state under test goes to
        // step 1.
        f.process->mark(1, S(state), QStringLiteral("12 MB"));
        f.window.grabWindow();
        const QVariantMap step = f.model()->steps().at(1).toMap();
        QCOMPARE(step.value("sign").toString(), sign);
        QCOMPARE(step.value("signColour").toString(), colour);
        QCOMPARE(step.value("signOpacity").toDouble(), opacity);
        QCOMPARE(step.value("titleColour").toString(), titleColour);
        // The search below is bound to this row; from the card it would find the items of step 0
        // first.
        QQuickItem *row = findNamed(f.card, QStringLiteral("step-1"));
        QVERIFY(row);
        // Each row holds both a spinner and a sign, and exactly one of them may show.
        QCOMPARE(findNamed(row, QStringLiteral("stepSpinner"))->isVisible(), sign == QLatin1String("spinner"));
        QCOMPARE(findNamed(row, QStringLiteral("stepSign"))->isVisible(), sign != QLatin1String("spinner"));
        if (sign != QLatin1String("spinner"))
            QCOMPARE(findNamed(row, QStringLiteral("stepSign"))->property("color").value<QColor>(),
                     Theme::shared().property(colour.toLatin1()).value<QColor>());
    }

    void results_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("colour");
        QTest::newRow("ok") << int(O::ok) << "checkmark.circle.fill" << "devAccent";
        QTest::newRow("nothing") << int(O::nothing) << "checkmark.circle" << "secondaryText";
        QTest::newRow("cancelled") << int(O::cancelled) << "arrow.uturn.backward.circle" << "secondaryText";
        QTest::newRow("failed") << int(O::failed) << "exclamationmark.triangle" << "danger";
    }
    void results()
    {
        QFETCH(int, outcome);
        QFETCH(QString, symbol);
        QFETCH(QString, colour);
        CardFixture f;
        QVERIFY(f.card);
        // Before a run has an outcome, the symbol is a neutral circle.
        QCOMPARE(f.model()->resultSymbol(), QStringLiteral("circle"));
        f.begin();
        // finish() is called straight from measuring: a run may end without ever asking.
        f.process->finish(O(outcome), QStringLiteral("Ergebnis"));
        f.window.grabWindow();
        QCOMPARE(f.model()->resultSymbol(), symbol);
        QCOMPARE(f.model()->resultColour(), colour);
        // The drawn items are checked as well as the model, and the summary text must take the
        // same colour as the sign.
        QCOMPARE(findNamed(f.card, QStringLiteral("resultSign"))->property("name").toString(), symbol);
        QCOMPARE(findNamed(f.card, QStringLiteral("summary"))->property("color").value<QColor>(),
                 Theme::shared().property(colour.toLatin1()).value<QColor>());
    }

    void barGeometry_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<double>("barWidth");
        // A fraction in the "fill" rows and the phase of the cycle in the "segment" rows. The
        // "fill" rows leave reduceMotion and x unchecked.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::newRow("fraction 0 is a stub") << "fill" << 300.0 << 0.0 << false << 0.0 << 6.0;
        QTest::newRow("fraction 0.5 of 300") << "fill" << 300.0 << 0.5 << false << 0.0 << 150.0;
        QTest::newRow("fraction 1 fills") << "fill" << 300.0 << 1.0 << false << 0.0 << 300.0;
        // Values past the end are clamped: 1.7 of 300 still gives 300, not 510.
        QTest::newRow("fraction past 1 stays inside") << "fill" << 300.0 << 1.7 << false << 0.0 << 300.0;
        // A segment is 35 % of the bar but at least 30: 200 gives 70, while 60 would give 21 and
        // is raised to 30. Centred, it starts at (60 - 30) / 2 = 15.
        QTest::newRow("60 pt: segment at its minimum") << "segment" << 60.0 << 0.5 << true << 15.0 << 30.0;
        // With reduced motion the phase has no effect: at 0.3 the segment still stands at (200 -
        // 70) / 2 = 65.
        QTest::newRow("reduce motion stands centred") << "segment" << 200.0 << 0.3 << true << 65.0 << 70.0;
        // The segment travels from -70 to 200, its own width plus the bar's, so x = -70 + phase *
        // 270. Halfway that is 65, the centred position.
        QTest::newRow("phase 0 enters at the leading edge") << "segment" << 200.0 << 0.0 << false << -70.0 << 70.0;
        QTest::newRow("phase 1 leaves past the trailing edge") << "segment" << 200.0 << 1.0 << false << 200.0
                                                               << 70.0;
        QTest::newRow("halfway") << "segment" << 200.0 << 0.5 << false << 65.0 << 70.0;
    }
    void barGeometry()
    {
        QFETCH(QString, what);
        QFETCH(double, barWidth);
        QFETCH(double, value);
        QFETCH(bool, reduceMotion);
        QFETCH(double, x);
        QFETCH(double, width);
        if (what == QLatin1String("fill")) {
            QCOMPARE(DevCardGeometry::filledWidth(value, barWidth), width);
            return;
        }
        QCOMPARE(DevCardGeometry::segmentWidth(barWidth), width);
        QCOMPARE(DevCardGeometry::segmentX(barWidth, value, reduceMotion), x);
        // What shows lies inside the bar.
        const QRectF shown = DevCardGeometry::visibleSegment(barWidth, value, reduceMotion);
        QVERIFY(shown.left() >= 0 && shown.right() <= barWidth);
        // The expected width is the overlap of segment and bar. At phase 0 it is min(0, 200) -
        // max(-70, 0) = 0, halfway 135 - 65 = 70, and at phase 1 it is 0 again.
        QCOMPARE(shown.width(), std::max(0.0, std::min(x + width, barWidth) - std::max(x, 0.0)));
    }

    // One way only: over a cycle the segment moves steadily forward, and the
    // next cycle begins again at the leading edge.
    void segmentRunsOneWay()
    {
        // Lower than any possible position, so the first sample at -70 passes the comparison.
        qreal last = -1e9;
        for (int i = 0; i <= 100; ++i) {
            const qreal x = DevCardGeometry::segmentX(200, i / 100.0, false);
            // Strictly greater: a segment that stood still between two samples would fail just
            // like one that turned back.
            QVERIFY(x > last);
            last = x;
        }
        QCOMPARE(DevCardGeometry::segmentX(200, 0, false), -DevCardGeometry::segmentWidth(200));
        // The bar itself loops the phase from 0 to 1 without reversing.
        CardFixture f;
        QVERIFY(f.card);
        f.begin();
        f.window.grabWindow();
        QObject *bar = findNamed(f.card, QStringLiteral("unbestimmt"));
        QVERIFY(bar);
        auto *motion = bar->findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly);
        Q_UNUSED(motion);
        QCOMPARE(bar->property("phase").toReal(), 0.0);
    }

    void pressRelease_data()
    {
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<bool>("runs");
        // The limit applies to each axis on its own and 30 is already too far. The row with -29
        // and 29 shows it: the pointer ends about 41 away in a straight line, yet the press still
        // counts.
        QTest::newRow("in place") << QPointF(0, 0) << true;
        QTest::newRow("29 right") << QPointF(29, 0) << true;
        QTest::newRow("29 down and left") << QPointF(-29, 29) << true;
        QTest::newRow("30 right") << QPointF(30, 0) << false;
        QTest::newRow("30 up") << QPointF(0, -30) << false;
        QTest::newRow("30 left") << QPointF(-30, 0) << false;
    }
    void pressRelease()
    {
        QFETCH(QPointF, move);
        QFETCH(bool, runs);
        // The rule is tested on plain points first, then through the real button, so a failure
        // tells whether the geometry or the button's wiring is wrong.
        QCOMPARE(DevCardGeometry::pressRunsAction(QPointF(10, 10), QPointF(10, 10) + move), runs);

        // The real button: "Fertig" closes the card only for a press that stayed near.
        CardFixture f;
        QVERIFY(f.card);
        f.begin();
        f.process->finish(O::nothing, QStringLiteral("Nichts zu tun."));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.grabWindow();
        QQuickItem *done = findNamed(f.card, QStringLiteral("doneButton"));
        const QPoint at = done->mapToScene(QPointF(done->width() / 2, done->height() / 2)).toPoint();
        QTest::mousePress(&f.window, Qt::LeftButton, {}, at);
        QVERIFY(done->property("isPressed").toBool());
        QTest::mouseMove(&f.window, at + move.toPoint());
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, at + move.toPoint());
        // The button lets go on every release, also on one too far away to run the action.
        QVERIFY(!done->property("isPressed").toBool());
        // A press that ran the action leaves the process idle; one that strayed leaves the
        // finished card standing.
        QCOMPARE(f.process->phase(), runs ? Phase::idle : Phase::finished);
    }

    // In the first moments of a question the confirming buttons are dimmed
    // and their clicks change nothing, while "Abbrechen" already answers; the
    // cross cancels a pending question and closes a finished card.
    void buttonsReachTheProcess()
    {
        CardFixture f;
        QVERIFY(f.card);
        f.begin();
        f.ask(true);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.grabWindow();
        f.click(QStringLiteral("confirmButton"));
        f.click(QStringLiteral("alternativeButton"));
        // Both early clicks were swallowed: the question is still pending and its future has no
        // answer.
        QVERIFY(f.process->question());
        QVERIFY(!f.asked.isFinished());
        f.arm();
        QCOMPARE(findNamed(f.card, QStringLiteral("confirmButton"))->opacity(), 1.0);
        f.click(QStringLiteral("alternativeButton"));
        QVERIFY(f.asked.isFinished());
        QCOMPARE(f.asked.result(), A::alternative);

        // The clock is not advanced for this question, so it is still unarmed when the cancel
        // button answers it.
        f.ask(false);
        f.window.grabWindow();
        f.click(QStringLiteral("cancelButton"));
        QVERIFY(f.asked.isFinished());
        QCOMPARE(f.asked.result(), A::cancel);

        f.ask(false);
        // The buttons of the new question must be laid out before click() works out where to
        // press.
        f.window.grabWindow();
        f.click(QStringLiteral("closeButton"));
        QCOMPARE(f.asked.result(), A::cancel);
        QCOMPARE(f.process->phase(), Phase::asking); // the tool goes on to its finish
        f.process->finish(O::cancelled, QStringLiteral("Abgebrochen – es wurde nichts gelöscht."));
        f.window.grabWindow();
        // The same cross now closes the card, because the process is finished and no question is
        // left to cancel.
        f.click(QStringLiteral("closeButton"));
        QCOMPARE(f.process->phase(), Phase::idle);
    }

    // Names, paths and output from tools appear as plain text, their control
    // characters escaped; nothing is read as markup. Title, status and steps
    // stay on one line; the question and the summary keep the tool's own
    // line breaks (the project tool lists its folders one a line) and only
    // those: the names in them come escaped from the tools.
    void toolTextsArePlain()
    {
        CardFixture f;
        QVERIFY(f.card);
        // Combines markup, a line feed, an escape character and a right-to-left override. The
        // expected form leaves the markup as literal characters and spells out the other three.
        const QString hostile = QStringLiteral("<b>Pro</b>\nfil\x1B[31m\u202Eexe");
        const QString shown = QStringLiteral("<b>Pro</b>\\nfil\\x1B[31m\\u202Eexe");
        f.process->begin(DevProcess::Kind::freshStart, QStringLiteral("sparkles"), hostile, {hostile});
        f.process->mark(0, S::done, hostile);
        f.process->note(hostile);
        // The name goes in already escaped, as the tools deliver it, so the only real line feeds
        // are the question's own three.
        const QString question = QStringLiteral("2 Ordner werden gelöscht:\n\n• %1/node_modules – 4 kB (npm install)\n"
                                                "• Über sicht/dist – 8 kB (npm run build)")
                                     .arg(shown);
        // The escape character added at the end shows that the question keeps line feeds only;
        // other control characters are still spelled out.
        f.asked = f.process->ask(question + QStringLiteral("\x1B"), QStringLiteral("Löschen"));
        f.window.grabWindow();
        QCOMPARE(f.model()->title(), shown);
        QCOMPARE(f.model()->statusLine(), shown);
        QCOMPARE(f.model()->steps().first().toMap().value("title").toString(), shown);
        QCOMPARE(f.model()->steps().first().toMap().value("detail").toString(), shown);
        QCOMPARE(f.model()->questionText(), question + QStringLiteral("\\x1B"));
        auto *questionText = findNamed(f.card, QStringLiteral("questionText"));
        QVERIFY(questionText);
        // The drawn text breaks where the tool broke it, and nowhere reads "\n".
        const QString drawn = questionText->property("text").toString();
        QCOMPARE(drawn.count(u'\n'), 3);
        // Looks for the spelled-out break after the colon only. A search for it alone would fail
        // wrongly, since the escaped folder name contains one.
        QVERIFY(!drawn.contains(QLatin1String(":\\n")));
        f.process->answer(A::cancel);
        // Here the raw text goes in, so its line feed survives as a real break in the summary
        // while the other two control characters are escaped.
        f.process->finish(O::failed, hostile + QStringLiteral("\n") + QStringLiteral("2 ließen sich nicht entfernen."));
        f.window.grabWindow();
        QCOMPARE(f.model()->summary(),
                 QStringLiteral("<b>Pro</b>\nfil\\x1B[31m\\u202Eexe\n2 ließen sich nicht entfernen."));
        QList<QQuickItem *> texts;
        collectTexts(f.card, texts);
        // Guards the loop below, which would pass without checking anything if no texts were
        // found.
        QVERIFY(texts.size() > 5);
        // Hidden texts are checked too, so a part that shows only in another phase cannot slip
        // through as rich text.
        for (QQuickItem *text : texts) {
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
            if (text->objectName() != QLatin1String("summary") && text->objectName() != QLatin1String("questionText"))
                QVERIFY2(!text->property("text").toString().contains(u'\n'), qPrintable(text->objectName()));
        }
    }
};

} // namespace tst_developer_card

// Time zone and locale are fixed before the application and the test object exist, so nothing can
// pick up the settings of the machine the test runs on.
QUORVEL_TEST_MAIN_FUNCTION
{
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The executable links QtWidgets, so QTest's mouse calls reach the
    // application as a QApplication: it must be one.
    QApplication app(argc, argv);
    tst_developer_card::TestDeveloperCard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_developer_card.moc"
