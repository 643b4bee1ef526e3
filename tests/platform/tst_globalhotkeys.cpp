#include "GlobalHotkeys.h"

#include "fixtures/Xvfb.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Key = GlobalHotkeys::Key;
using Grab = GlobalHotkeys::Grab;

namespace {

constexpr quint32 kK = 0x28, kL = 0x25;
constexpr quint32 kCtrlOpt = GlobalHotkeys::controlKey | GlobalHotkeys::optionKey;

} // namespace

// The key table, the registry that reports presses, and the X11 grabs on a
// private Xvfb: a key another client holds is refused and remembered, a key
// we hold is ours in every lock state.
class TestGlobalHotkeys : public QObject
{
    Q_OBJECT

private slots:
    void keyTable_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<qint64>("keysym"); // -1: not in the table
        QTest::newRow("A") << 0x00u << qint64('a');
        QTest::newRow("K") << kK << qint64('k');
        QTest::newRow("Z") << 0x06u << qint64('z');
        QTest::newRow("5 (not in key order)") << 0x17u << qint64('5');
        QTest::newRow("Return") << 0x24u << qint64(0xff0d);
        QTest::newRow("Escape") << 0x35u << qint64(0xff1b);
        QTest::newRow("Delete is BackSpace") << 0x33u << qint64(0xff08);
        QTest::newRow("Forward Delete") << 0x75u << qint64(0xffff);
        QTest::newRow("F1") << 0x7Au << qint64(0xffbe);
        QTest::newRow("F12") << 0x6Fu << qint64(0xffc9);
        QTest::newRow("Up") << 0x7Eu << qint64(0xff52);
        QTest::newRow("keypad 8") << 0x5Bu << qint64(0xffb8);
        QTest::newRow("command key itself") << 0x37u << qint64(-1);
        QTest::newRow("beyond the keyboard") << 0x200u << qint64(-1);
    }
    void keyTable()
    {
        QFETCH(quint32, keyCode);
        QFETCH(qint64, keysym);
        const std::optional<quint32> sym = GlobalHotkeys::keysym(keyCode);
        if (keysym < 0) {
            QVERIFY(!sym);
            return;
        }
        QCOMPARE(sym, std::optional<quint32>(quint32(keysym)));
        QCOMPARE(GlobalHotkeys::keyCode(quint32(keysym)), std::optional<quint32>(keyCode));
    }

    void modifiers_data()
    {
        QTest::addColumn<quint32>("carbon");
        QTest::addColumn<int>("x");
        QTest::newRow("control") << GlobalHotkeys::controlKey << int(XCB_MOD_MASK_CONTROL);
        QTest::newRow("option") << GlobalHotkeys::optionKey << int(XCB_MOD_MASK_1);
        QTest::newRow("shift") << GlobalHotkeys::shiftKey << int(XCB_MOD_MASK_SHIFT);
        QTest::newRow("command") << GlobalHotkeys::cmdKey << int(XCB_MOD_MASK_4);
        QTest::newRow("all four") << (kCtrlOpt | GlobalHotkeys::shiftKey | GlobalHotkeys::cmdKey)
                                  << int(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
        QTest::newRow("caps lock counts for nothing") << 0x0400u << 0;
    }
    void modifiers()
    {
        QFETCH(quint32, carbon);
        QFETCH(int, x);
        QCOMPARE(int(GlobalHotkeys::xModifiers(carbon)), x);
    }
    void upperCaseKeysymIsTheSameKey() { QCOMPARE(GlobalHotkeys::keyCode('K'), std::optional<quint32>(kK)); }

    void registryFiresOnlyActiveIds()
    {
        RecordingHotkeys keys;
        keys.taken << Key{kL, kCtrlOpt};
        QSignalSpy pressed(&keys, &GlobalHotkeys::pressed);
        QCOMPARE(keys.add(1, {kK, kCtrlOpt}), Grab::active);
        QCOMPARE(keys.add(2, {kL, kCtrlOpt}), Grab::refused);
        QCOMPARE(keys.active(), QList<quint32>{1});
        QCOMPARE(keys.refused(), QList<quint32>{2});
        QCOMPARE(keys.key(2), std::optional<Key>(Key{kL, kCtrlOpt}));

        QVERIFY(keys.fire(1));
        QVERIFY(!keys.fire(2)); // refused: no hot key behind it
        QVERIFY(!keys.fire(7));
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.first().first().toUInt(), 1u);

        keys.removeAll();
        QVERIFY(keys.active().isEmpty() && keys.refused().isEmpty());
        QVERIFY(!keys.fire(1));

        keys.available = false;
        QCOMPARE(keys.add(3, {kK, kCtrlOpt}), Grab::unavailable);
        QCOMPARE(keys.refused(), QList<quint32>{3});

        // A key without control, option, shift or command is never taken from
        // the whole desktop, whatever a stored value says.
        keys.available = true;
        keys.removeAll();
        QCOMPARE(keys.add(4, {kK, 0}), Grab::refused);
        QCOMPARE(keys.add(5, {kK, 0x0400}), Grab::refused); // caps lock counts for nothing
        QCOMPARE(keys.refused(), (QList<quint32>{4, 5}));
        QVERIFY(keys.active().isEmpty());
        QVERIFY(!keys.fire(4));
    }

    void noDisplayIsNotAvailable_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("no DISPLAY (pure Wayland)") << QByteArray();
        QTest::newRow("display without a server") << QByteArray(":4711");
    }
    void noDisplayIsNotAvailable()
    {
        QFETCH(QByteArray, display);
        const QByteArray saved = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        X11Hotkeys keys(display);
        if (!saved.isEmpty())
            qputenv("DISPLAY", saved);
        QVERIFY(!keys.isAvailable());
        QCOMPARE(keys.add(1, {kK, kCtrlOpt}), Grab::unavailable);
        QCOMPARE(keys.refused(), QList<quint32>{1});
        QVERIFY(!keys.fire(1));
    }

    void grabsOnX11()
    {
        Xvfb x;
        if (x.display().isEmpty())
            QSKIP(qPrintable(x.why()));
        XClient other(x.display());
        QVERIFY(other.isConnected());
        // The other client holds ⌃⌥K in the plain lock state only; that is enough to refuse it.
        QVERIFY(other.grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));

        X11Hotkeys keys(x.display());
        QVERIFY(keys.isAvailable());
        QCOMPARE(keys.add(1, {kK, kCtrlOpt}), Grab::refused);
        QCOMPARE(keys.add(2, {kL, kCtrlOpt}), Grab::active);
        QCOMPARE(keys.refused(), QList<quint32>{1});
        QCOMPARE(keys.active(), QList<quint32>{2});
        QCOMPARE(keys.add(3, {0x37, kCtrlOpt}), Grab::refused); // no keysym for it

        // Ours in every lock state: the other client gets none of them.
        const quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QVERIFY(!other.grab('l', ctrlAlt));
        QVERIFY(!other.grab('l', ctrlAlt | XCB_MOD_MASK_LOCK));
        QVERIFY(!other.grab('l', ctrlAlt | XCB_MOD_MASK_2)); // NumLock on Xvfb's keymap
        QVERIFY(other.grab('l', ctrlAlt | XCB_MOD_MASK_SHIFT));

        // Dropped keys are free for others; a key the other client let go of is ours to take.
        keys.removeAll();
        QVERIFY(other.grab('l', ctrlAlt));
        other.ungrabAll();
        QCOMPARE(keys.add(4, {kK, kCtrlOpt}), Grab::active);
    }
};

} // namespace

QTEST_MAIN(TestGlobalHotkeys)
#include "tst_globalhotkeys.moc"
