/*
 * Follows a keyboard shortcut from its stored JSON through registration to the tool it starts.
 * make() connects a DevHotkeys to the fixture's actions and to a GlobalHotkeys: RecordingHotkeys
 * in most tests, real X11 grabs in the last. The shortcuts live in Defaults::shared() under
 * "devShortcuts"; a test that starts from stored data must write it before make() and then call
 * registerHotkeys(), while set() stores and registers in one go. A press is checked through three
 * traces: the log texts, the phases noted in panel and the state of the fixture's process.
 */
#include "DevHotkeys.h"
#include "ToolFixture.h"

#include "fixtures/Xvfb.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

using Shortcut = DevHotkeys::Shortcut;
using Phase = DevProcess::Phase;

namespace {

// The JSON in the tests holds the same codes in decimal: 40 for K and 4 for H.
constexpr quint32 kK = 0x28, kH = 0x04;
// Control is 0x1000 and option 0x0800, together 0x1800, which is the 6144 in the stored JSON.
constexpr quint32 kCtrlOpt = GlobalHotkeys::controlKey | GlobalHotkeys::optionKey;
const QString kPorts = QStringLiteral("tool:ports");
const QString kHelpers = QStringLiteral("tool:helpers");

// Control_L and Alt_L held around the key.
void pressCtrlOpt(XClient &keyboard, quint32 keysym) { keyboard.type({0xffe3, 0xffe9, keysym}); }

} // namespace

// The stored shortcuts, their registration and a press from the keyboard to
// the started tool: the log line, the opened panel, the tool's run.
class TestDevHotkeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<ToolFixture> fx;
    RecordingHotkeys keys;
    QStringList panel; // the process phase each time the panel was opened

    // The environment keeps a reference to `hotkeys` and reaches the actions through fx when they
    // are asked for, so the returned object must not be used after either is gone.
    std::unique_ptr<DevHotkeys> make(GlobalHotkeys &hotkeys)
    {
        DevHotkeys::Environment env;
        env.hotkeys = [&hotkeys]() -> GlobalHotkeys & { return hotkeys; };
        env.actions = [this]() -> DeveloperActions & { return *fx->actions; };
        // Noting the phase at the moment of opening proves the order: "idle" means the panel came
        // up before the run began.
        env.showPanel = [this] {
            panel << QLatin1String(QMetaEnum::fromType<Phase>().valueToKey(int(fx->process->phase())));
        };
        return std::make_unique<DevHotkeys>(env);
    }
    static QByteArray fileBytes()
    {
        // A file that can't be opened reads as empty, so a comparison of before and after also
        // holds when there is no file.
        QFile f(Defaults::shared().file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void watchFreePort()
    {
        // Port 0 lets the system pick a free port. The server closes when the function returns, so
        // the ports tool is left with a port that nobody had in use.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        Defaults::shared().setValue(QStringLiteral("developerPorts"), QVariantList{int(s.serverPort())});
    }
    // Lets the run the press started go to its end (cancelling a question) and closes the card.
    bool finishRun()
    {
        // A run that asks goes no further without an answer, so both phases end the wait.
        if (!fx->drive([&] { return fx->process->phase() == Phase::asking || fx->process->phase() == Phase::finished; }))
            return false;
        if (fx->process->phase() == Phase::asking) {
            fx->process->answer(DevProcess::Answer::cancel);
            if (!fx->drive([&] { return fx->process->phase() == Phase::finished; }))
                return false;
        }
        fx->process->close();
        return true;
    }

private slots:
    void init()
    {
        fx = std::make_unique<ToolFixture>();
        // Unlike fx, this object lives through all the tests; without clearing, registered keys
        // and those marked as taken would leak into the next one.
        keys.removeAll();
        keys.taken.clear();
        panel.clear();
    }
    void cleanup() { fx.reset(); }

    void storedForm_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("tiles");
        // An invalid QVariant stands for "nothing stored"; storedForm() then leaves the key unset.
        QTest::newRow("missing") << QVariant() << QStringList();
        QTest::newRow("not JSON") << QVariant(QByteArray("{kaputt")) << QStringList();
        QTest::newRow("an array") << QVariant(QByteArray("[]")) << QStringList();
        QTest::newRow("label missing") << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144}})"))
                                       << QStringList();
        // The numbers must be JSON numbers: the text "40" is refused although it would convert.
        QTest::newRow("key code as text")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":"40","modifiers":6144,"label":"⌃⌥K"}})"))
            << QStringList();
        QTest::newRow("negative modifiers")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":-1,"label":"⌃⌥K"}})")) << QStringList();
        QTest::newRow("fractional key code")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40.5,"modifiers":6144,"label":"⌃⌥K"}})"))
            << QStringList();
        // Without control, option, shift or command it would take the bare key from every program.
        QTest::newRow("a bare key")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":0,"label":"K"}})")) << QStringList();
        // 1024 is 0x0400 and contains none of command 0x0100, shift 0x0200, option 0x0800 or
        // control 0x1000, so it counts as a bare key.
        QTest::newRow("caps lock only")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":1024,"label":"K"}})")) << QStringList();
        QTest::newRow("a bare key among good")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"},)"
                                   R"("tool:helpers":{"keyCode":4,"modifiers":0,"label":"H"}})"))
            << QStringList();
        // The object is taken whole or not at all: the 7 under tool:helpers also costs the valid
        // tool:ports its shortcut.
        QTest::newRow("one bad among good")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"},"tool:helpers":7})"))
            << QStringList();
        // The same JSON is valid as bytes; stored as a string it is refused.
        QTest::newRow("a text instead of data")
            << QVariant(QStringLiteral(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"}})"))
            << QStringList();
        QTest::newRow("two shortcuts")
            << QVariant(QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"},)"
                                   R"("profile:x":{"keyCode":4,"modifiers":256,"label":"⌘H"}})"))
            << QStringList{"profile:x", "tool:ports"};
    }
    void storedForm()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, tiles);
        if (stored.isValid())
            Defaults::shared().setValue(QStringLiteral("devShortcuts"), stored);
        // Read before make(), so the comparison at the end covers loading as well as registering.
        const QByteArray before = fileBytes();
        const auto hotkeys = make(keys);
        QCOMPARE(hotkeys->shortcuts().keys(), tiles);
        if (!tiles.isEmpty())
            QCOMPARE(hotkeys->shortcuts().value(kPorts), (Shortcut{kK, kCtrlOpt, "⌃⌥K"}));
        // Registering with nothing usable takes no key and leaves the stored value as it is.
        hotkeys->registerHotkeys();
        QCOMPARE(keys.active().size(), tiles.size());
        // Without a usable shortcut no handler is installed either.
        QCOMPARE(hotkeys->hasHandler(), !tiles.isEmpty());
        QCOMPARE(fileBytes(), before);
    }

    void setStoresAndRegistersAgain()
    {
        const auto hotkeys = make(keys);
        // Marks ⌃⌥H as held by another client, so registering it is refused.
        keys.taken << GlobalHotkeys::Key{kH, kCtrlOpt};
        hotkeys->set(Shortcut{kK, kCtrlOpt, "⌃⌥K"}, kPorts);
        const QJsonObject stored =
            QJsonDocument::fromJson(Defaults::shared().value("devShortcuts").toByteArray()).object();
        QCOMPARE(stored.keys(), QStringList{kPorts});
        QCOMPARE(stored.value(kPorts).toObject(),
                 (QJsonObject{{"keyCode", 40}, {"modifiers", 6144}, {"label", QStringLiteral("⌃⌥K")}}));
        // The first registration gets id 1.
        QCOMPARE(hotkeys->refs(), QList<quint32>{1});

        // Fresh ids each time; a key another client holds stays stored but inactive.
        hotkeys->set(Shortcut{kH, kCtrlOpt, "⌃⌥H"}, kHelpers);
        // Both shortcuts are registered anew in the sorted order of their tiles: id 1 is given up,
        // tool:helpers gets 2 and tool:ports gets 3.
        QCOMPARE(hotkeys->byID().keys(), (QList<quint32>{2, 3}));
        QCOMPARE(hotkeys->byID().value(3), kPorts);
        // refs() lists just the accepted ids, while byID() also knows the refused 2.
        QCOMPARE(hotkeys->refs(), QList<quint32>{3});
        QCOMPARE(keys.refused(), QList<quint32>{2});
        QCOMPARE(make(keys)->shortcuts().size(), 2); // read back from the store

        // An empty optional removes the tile's shortcut.
        hotkeys->set(std::nullopt, kHelpers);
        hotkeys->set(std::nullopt, kPorts);
        QVERIFY(hotkeys->shortcuts().isEmpty());
        // Removing the last shortcut leaves an empty object in the store rather than no value.
        QCOMPARE(Defaults::shared().value("devShortcuts").toByteArray(), QByteArray("{}"));
        QVERIFY(keys.active().isEmpty() && keys.refused().isEmpty() && hotkeys->refs().isEmpty());
        // Once installed, the handler stays even when no shortcut is left.
        QVERIFY(hotkeys->hasHandler());
    }

    void carbonModifiers_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<quint32>("mask");
        // Meta stands for command and Control for control, without the swap Qt makes by default on
        // macOS. Command 0x0100 and shift 0x0200 add up to 0x0300.
        QTest::newRow("command and shift") << int(Qt::MetaModifier | Qt::ShiftModifier) << 0x0300u;
        QTest::newRow("option alone") << int(Qt::AltModifier) << 0x0800u;
        QTest::newRow("control") << int(Qt::ControlModifier) << 0x1000u;
        // The keypad flag has no counterpart in the mask and is dropped.
        QTest::newRow("keypad only") << int(Qt::KeypadModifier) << 0u;
    }
    void carbonModifiers()
    {
        QFETCH(int, flags);
        QFETCH(quint32, mask);
        QCOMPARE(DevHotkeys::carbonModifiers(Qt::KeyboardModifiers(flags)), mask);
    }

    void label_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        const int all = Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier;
        // With control held the text is the control character 0x0b, so the letter must come from
        // the key. The symbols keep a fixed order: control, option, shift, command.
        QTest::newRow("control first") << int(Qt::Key_K) << all << QString("\x0b") << "⌃⌥⌘K";
        QTest::newRow("shift before command")
            << int(Qt::Key_P) << int(Qt::ShiftModifier | Qt::MetaModifier) << "P" << "⇧⌘P";
        // With an unknown key the label falls back on the text in upper case, and the upper case
        // of "ß" is "SS".
        QTest::newRow("lower-case text") << int(Qt::Key_unknown) << int(Qt::AltModifier) << "ß" << "⌥SS";
        // F5 brings no text, and its label shows a question mark instead of a name.
        QTest::newRow("no characters") << int(Qt::Key_F5) << int(Qt::ControlModifier) << QString() << "⌃?";
    }
    void label()
    {
        QFETCH(int, key);
        QFETCH(int, flags);
        QFETCH(QString, text);
        QFETCH(QString, label);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(flags), text);
        QCOMPARE(DevHotkeys::label(event), label);
    }

    // A shortcut of a deleted profile still fires: "Profil" in the log, the
    // panel open before the run is tried, then the standard profile runs.
    void deletedProfileStillFires()
    {
        const auto hotkeys = make(keys);
        hotkeys->set(Shortcut{kK, GlobalHotkeys::cmdKey, "⌘K"}, QStringLiteral("profile:weg"));
        QVERIFY(keys.fire(hotkeys->refs().first()));
        // An id that was never handed out reaches no shortcut.
        QVERIFY(!keys.fire(99));
        QVERIFY(fx->drive([&] { return fx->process->phase() != Phase::idle; }));
        // The panel was opened while the process was still idle, so before the run.
        QCOMPARE(panel, QStringList{"idle"});
        QCOMPARE(fx->process->title(), QStringLiteral("Frisch starten"));
        QCOMPARE(ToolFixture::logTexts().first(), QStringLiteral("⌨ Profil"));
        // Takes the started run to its end, so it isn't still open when cleanup() drops the
        // fixture.
        QVERIFY(finishRun());
    }

    // A press while a run is open logs and opens the panel; the tool starts nothing.
    void pressDuringARunStartsNothing()
    {
        watchFreePort();
        const auto hotkeys = make(keys);
        hotkeys->set(Shortcut{kK, kCtrlOpt, "⌃⌥K"}, kPorts);
        // Opens a run of another tool and leaves it in its first phase, so the press meets a busy
        // process.
        QVERIFY(fx->process->begin(DevProcess::Kind::helpers, "wrench", "Helfer", {"Scannen"}));
        keys.fire(hotkeys->refs().first());
        // One line comes from begin(), the second from the press.
        QVERIFY(fx->drive([&] { return ToolFixture::logTexts().size() == 2; }));
        // Gives a run that was started after all one more round of events to show itself before
        // the checks.
        QCoreApplication::processEvents();
        QCOMPARE(ToolFixture::logTexts(), (QStringList{"▶ Helfer", "⌨ Ports"}));
        QCOMPARE(fx->process->title(), QStringLiteral("Helfer"));
        // The panel opened during the helpers run, whose phase was still "measuring".
        QCOMPARE(panel, QStringList{"measuring"});
    }

    // The whole road on a private X server: XTest presses ⌃⌥K, the grab
    // reports it, "⌨ Ports" is logged and the ports tool runs. ⌃⌥H, which
    // another client grabbed first, stays stored but never fires.
    void pressOnX11StartsPorts()
    {
        Xvfb x;
        if (x.display().isEmpty())
            QSKIP(qPrintable(x.why()));
        XClient keyboard(x.display());
        QVERIFY(keyboard.isConnected());
        // X11 gives a key combination to one client at a time, so this grab must come before
        // registerHotkeys() for ⌃⌥H to be refused. Mod1 is the modifier of the Alt key.
        QVERIFY(keyboard.grab('h', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        X11Hotkeys desktop(x.display());
        QVERIFY(desktop.isAvailable());

        watchFreePort();
        // Written before make(), so the shortcuts take the road through the store and not through
        // set().
        Defaults::shared().setValue(
            "devShortcuts",
            QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"},)"
                       R"("tool:helpers":{"keyCode":4,"modifiers":6144,"label":"⌃⌥H"}})"));
        const auto hotkeys = make(desktop);
        hotkeys->registerHotkeys();
        QCOMPARE(hotkeys->shortcuts().size(), 2);
        // Two shortcuts are known but just one is active; the refused id still leads to its tile
        // through byID().
        QCOMPARE(hotkeys->refs().size(), 1);
        QCOMPARE(hotkeys->byID().value(hotkeys->refs().first()), kPorts);
        QCOMPARE(desktop.refused().size(), 1);
        QCOMPARE(hotkeys->byID().value(desktop.refused().first()), kHelpers);

        // Presses arrive in order: once ⌃⌥K is seen, ⌃⌥H would have been seen first.
        pressCtrlOpt(keyboard, 'h');
        pressCtrlOpt(keyboard, 'k');
        QVERIFY(fx->drive([&] { return fx->process->phase() == Phase::finished; }));
        // The press is logged before the run it starts; lines the run adds later don't matter
        // here.
        QCOMPARE(ToolFixture::logTexts().mid(0, 2), (QStringList{"⌨ Ports", "▶ Ports"}));
        QVERIFY(!ToolFixture::logTexts().contains("⌨ Helfer"));
        QCOMPARE(fx->process->kind(), std::optional(DevProcess::Kind::ports));
        QCOMPARE(panel, QStringList{"idle"});
        fx->process->close();
    }
};

} // namespace

QTEST_MAIN(TestDevHotkeys)
#include "tst_devhotkeys.moc"
