// The developer page's profiles, tiles and hot keys: the limits it keeps,
// what it shows of the stored values, what its actions store, recording a
// hot key on a private X server and what the page shows of it, and the
// sections rendered into render/settings-devprofiles-<state>-<look>.png.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AppShell.h"
#include "Clock.h"
#include "Defaults.h"
#include "DevHotkeys.h"
#include "DevProcess.h"
#include "DevProfiles.h"
#include "DevProfilesSettings.h"
#include "DeveloperActions.h"
#include "GlobalHotkeys.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "SettingsNavigator.h"
#include "SettingsSelection.h"
#include "Theme.h"

#include "fixtures/Xvfb.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace tst_settings_devprofiles {

// Drives DevProfilesSettings, the model behind the developer page, along two paths. Tests with a
// Fixture call the model directly on hot keys of their own, while the window tests go through the
// shared DevHotkeys and a real QML window. Both paths meet in Defaults::shared() under the three
// keys below, which init() clears ahead of every test row. That does not touch
// DevHotkeys::shared(), so the tests that give it shortcuts take them back in a scope guard. The
// tests with real key grabs need X, which the main function settles before the application object
// exists.
const QString kProfiles = QStringLiteral("devProfiles");
const QString kTiles = QStringLiteral("devTiles");
const QString kShortcuts = QStringLiteral("devShortcuts");
const QString kPorts = QStringLiteral("tool:ports");
// Two numberings meet in these tests. These are Mac key codes, the form that is stored: K is 0x28,
// written as 40 in the JSON.
constexpr quint32 kK = 0x28, kH = 0x04;
// The Mac mask for ⌃⌥: 0x1000 for control plus 0x800 for option gives 0x1800, which appears as
// 6144 in the stored JSON.
constexpr quint32 kCtrlOpt = GlobalHotkeys::controlKey | GlobalHotkeys::optionKey;
// These are X keysyms, the form in which a key press arrives. F5 comes in as 0xffc2 here and is
// stored as the Mac code 0x60.
constexpr quint32 kControlL = 0xffe3, kAltL = 0xffe9, kShiftL = 0xffe1, kEscape = 0xff1b, kF5 = 0xffc2;

// Asks the running application for its platform, so it needs the QApplication to exist. It is
// false on the offscreen platform, where the tests with real grabs skip.
bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QStringList ids(const QList<DevProfile> &profiles)
{
    QStringList out;
    for (const DevProfile &p : profiles)
        out << p.id;
    return out;
}

QStringList ids(const QList<DevTile> &tiles)
{
    QStringList out;
    for (const DevTile &t : tiles)
        out << t.id();
    return out;
}

// Ids of the tiles the page offers for adding, in the order offered. Each entry is a map, as QML
// receives it, so the id has to be taken out by key.
QStringList addableIds(const DevProfilesSettings &page)
{
    QStringList out;
    for (const QVariant &v : page.addable())
        out << v.toMap().value(QStringLiteral("id")).toString();
    return out;
}

// The map the page hands to QML for one tile. An id that is not on the page gives an empty map,
// whose "shortcut" then reads as an empty string and "recording" as an invalid value, so a
// comparison with true fails.
QVariantMap tileRow(const DevProfilesSettings &page, const QString &id)
{
    for (const QVariant &v : page.tiles())
        if (v.toMap().value(QStringLiteral("id")).toString() == id)
            return v.toMap();
    return {};
}

QJsonDocument storedJson(const QString &key)
{
    const QVariant v = Defaults::shared().value(key);
    // The JSON has to be stored as bytes. A string holding the same text gives an empty document,
    // so a test that reads stored values through here also notices a change of stored type.
    return v.typeId() == QMetaType::QByteArray ? QJsonDocument::fromJson(v.toByteArray()) : QJsonDocument();
}

// Shown items below `root` with this object name, in visual-tree order.
QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // A hidden item ends the walk for its whole subtree, so a visible-looking child of a
        // hidden parent is not counted either.
        if (!item->isVisible())
            return;
        if (item->objectName() == name)
            out << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return out;
}

// Clicks the middle of the item, in window coordinates. The item must already be scrolled into the
// window, as the position is not adjusted here.
void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The hot keys of one test, a tool process that is busy (a press starts no
// tool) and a count of the panel openings a press asks for.
struct Fixture
{
    explicit Fixture(GlobalHotkeys *desktop = nullptr)
    {
        // Begun and never finished, so the process is still busy when a hot key fires. Its title
        // "Helfer" is what recordOnX() checks afterwards to see that no other tool has taken its
        // place.
        process.begin(DevProcess::Kind::helpers, QStringLiteral("wrench"), QStringLiteral("Helfer"), {QStringLiteral("Scannen")});
        DeveloperActions::Environment tools;
        tools.process = [this]() -> DevProcess & { return process; };
        tools.clock = &clock;
        actions = std::make_unique<DeveloperActions>(tools);
        // The lambda below copies this pointer, as the local is gone by the time the callback
        // runs.
        GlobalHotkeys *used = desktop ? desktop : &recording;
        DevHotkeys::Environment env;
        env.hotkeys = [used]() -> GlobalHotkeys & { return *used; };
        env.actions = [this]() -> DeveloperActions & { return *actions; };
        env.showPanel = [this] { ++panelOpenings; };
        hotkeys = std::make_unique<DevHotkeys>(env);
    }
    // The page works on this fixture's hot keys by reference and so must go before the fixture.
    // Declaring the page after the fixture in a test gives that order.
    std::unique_ptr<DevProfilesSettings> page() { return std::make_unique<DevProfilesSettings>(*hotkeys); }

    // The order of the members matters: process is built on clock, and actions and hotkeys call
    // back into the members above them. Destruction runs the other way, so the callers go first.
    RecordingHotkeys recording;
    ManualClock clock;
    DevProcess process{clock};
    std::unique_ptr<DeveloperActions> actions;
    std::unique_ptr<DevHotkeys> hotkeys;
    int panelOpenings = 0;
};

// A window of the app that takes typed text: what recording must leave alone.
struct TypingWindow
{
    // Declared before the window, so that the window is destroyed while its engine still exists.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    TypingWindow()
    {
        // The alias lifts the input's text to the window, where typed() reads it as a property.
        // With focus set on the input, keys sent to the active window land in it without a click.
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nWindow { width: 240; height: 80; property alias typed: input.text\n"
                          "TextInput { id: input; objectName: \"probe\"; anchors.fill: parent; focus: true } }\n",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
    }
    QString typed() const { return window->property("typed").toString(); }
    bool activate()
    {
        window->show();
        window->requestActivate();
        // False when the window did not become active in time. Callers verify it, since typed keys
        // would otherwise go elsewhere and an empty text would prove nothing.
        return QTest::qWaitForWindowActive(window.get());
    }
};

class TestSettingsDevProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        // The tree is activated before the shared defaults are reset, so that whatever the tests
        // store afterwards goes to defaults made anew with the tree in place.
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
    }
    void cleanupTestCase()
    {
        // render() pins an appearance and a density for each look and leaves the last ones set, so
        // they are put back here.
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        GlobalHotkeys::setCurrent(nullptr);
    }
    void init()
    {
        // Runs before each data row too, so a row starts with nothing stored whatever the row
        // before it wrote.
        for (const QString &key : {kProfiles, kTiles, kShortcuts})
            Defaults::shared().remove(key);
    }

    // What the page shows of what is stored; reading never writes, so a
    // value it cannot read stays until the page changes it.
    void storedValuesShown_data()
    {
        QTest::addColumn<QVariant>("profiles");
        QTest::addColumn<QVariant>("tiles");
        QTest::addColumn<QStringList>("shownProfiles");
        QTest::addColumn<QStringList>("shownTiles");
        const QStringList defaults = ids(DevTile::defaults());
        // Profile b has an empty name and no actions, and both are valid: the profile must be
        // shown as it is, not replaced or dropped.
        const QByteArray two = R"([{"id":"a","name":"Äpfel & Birnen","actions":["dns"],"closesBrowsers":true},)"
                               R"({"id":"b","name":"","actions":[],"closesBrowsers":false}])";
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QStringList{"standard"} << defaults;
        QTest::newRow("not JSON") << QVariant(QByteArray("[{kaputt")) << QVariant() << QStringList{"standard"}
                                  << defaults;
        QTest::newRow("an unknown action")
            << QVariant(QByteArray(R"([{"id":"a","name":"A","actions":["nap"],"closesBrowsers":false}])"))
            << QVariant() << QStringList{"standard"} << defaults;
        QTest::newRow("an empty list") << QVariant(QByteArray("[]")) << QVariant() << QStringList{"standard"}
                                       << defaults;
        // The same JSON that is accepted as bytes in the next row is refused as a string: the type
        // of the stored value counts, not just its text.
        QTest::newRow("text, not data") << QVariant(QString::fromLatin1(two)) << QVariant()
                                        << QStringList{"standard"} << defaults;
        // Of the five stored tiles two remain. "profile:standard" goes because the stored profiles
        // are only a and b, and "bogus" and "tool:x" name no known tile. The order of the rest is
        // kept.
        QTest::newRow("two profiles, their tiles")
            << QVariant(two) << QVariant(QVariantList{"profile:b", "tool:ports", "profile:standard", "bogus", "tool:x"})
            << QStringList{"a", "b"} << QStringList{"profile:b", "tool:ports"};
        QTest::newRow("tiles not texts") << QVariant(two) << QVariant(QVariantList{1, 2}) << QStringList{"a", "b"}
                                         << defaults;
    }
    void storedValuesShown()
    {
        QFETCH(QVariant, profiles);
        QFETCH(QVariant, tiles);
        QFETCH(QStringList, shownProfiles);
        QFETCH(QStringList, shownTiles);
        Defaults &d = Defaults::shared();
        // An invalid variant stands for "nothing stored", so the key is left unset rather than
        // written with an empty value.
        if (profiles.isValid())
            d.setValue(kProfiles, profiles);
        if (tiles.isValid())
            d.setValue(kTiles, tiles);
        // Stored before registerHotkeys(), which is the call that reads it. 40 is 0x28, the code
        // of K, and 6144 is 0x1800, the mask of ⌃⌥.
        d.setValue(kShortcuts, QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"}})"));
        Fixture f;
        f.hotkeys->registerHotkeys();
        const auto page = f.page();
        QCOMPARE(page->profileIds(), shownProfiles);
        QCOMPARE(ids(page->tileList()), shownTiles);
        if (shownProfiles == QStringList{"a", "b"}) {
            const QVariantMap first = page->profiles().first().toMap();
            QCOMPARE(first.value("name").toString(), QStringLiteral("Äpfel & Birnen"));
            // The page gives the actions as one Boolean for each possible action in a fixed order,
            // not as the stored names. "dns" is the third, so a profile with just that one reads
            // false, false, true.
            QCOMPARE(first.value("actions").toList(), (QVariantList{false, false, true}));
            QCOMPARE(first.value("closesBrowsers"), QVariant(true));
            // The tile of a profile without a name has an empty title. It does not fall back to
            // "Profil", which is for a tile whose profile is gone.
            QCOMPARE(tileRow(*page, "profile:b").value("title").toString(), QString());
        }
        const QVariantMap ports = tileRow(*page, kPorts);
        if (shownTiles.contains(kPorts)) {
            QCOMPARE(ports.value("shortcut").toString(), QStringLiteral("⌃⌥K"));
            QCOMPARE(ports.value("working"), QVariant(true));
        }
        QCOMPARE(tileRow(*page, "tool:helpers").value("shortcut").toString(), QString());
        // Nothing was written back.
        QCOMPARE(d.value(kProfiles), profiles);
        QCOMPARE(d.value(kTiles), tiles);
    }

    // What a press while recording gives: the unshifted key's Mac code, the
    // mask and a label with the key's own symbol; nothing without a modifier
    // or for a modifier on its own.
    void recordedKeys_data()
    {
        // The column types are strict: QTest wants each value below in exactly the declared type,
        // hence the quint32 casts and the u suffixes.
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<QString>("label");
        const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        QTest::newRow("⌃⌥K") << quint32('k') << ctrlAlt << true << kK << kCtrlOpt << "⌃⌥K";
        // With shift held the keysym is the capital K, 0x4b instead of 0x6b. It must still give
        // the key code of the plain K, with shift only in the mask: 0x200.
        QTest::newRow("⇧K, shifted keysym") << quint32('K') << int(Qt::ShiftModifier) << true << kK << 0x200u << "⇧K";
        // Qt's Meta becomes ⌘ with 0x100 and Alt becomes ⌥ with 0x800, together 0x900. The label
        // puts ⌥ before ⌘ although the flags name Meta first.
        QTest::newRow("⌥⌘K order") << quint32('k') << int(Qt::MetaModifier | Qt::AltModifier) << true << kK << 0x900u
                                   << "⌥⌘K";
        QTest::newRow("⇧F5") << kF5 << int(Qt::ShiftModifier) << true << 0x60u << 0x200u << "⇧F5";
        // Control and shift add up to 0x1000 + 0x200 = 0x1200. The label keeps the unshifted digit
        // 1.
        QTest::newRow("⌃⇧1") << quint32('1') << int(Qt::ControlModifier | Qt::ShiftModifier) << true << 0x12u << 0x1200u
                              << "⌃⇧1";
        QTest::newRow("⌃ arrow") << 0xff52u << int(Qt::ControlModifier) << true << 0x7Eu << 0x1000u << "⌃↑";
        QTest::newRow("bare letter") << quint32('k') << 0 << false << 0u << 0u << QString();
        // Qt reports the keypad as a modifier flag, but it is no key one can hold, so the press
        // counts as bare.
        QTest::newRow("keypad flag only") << quint32('k') << int(Qt::KeypadModifier) << false << 0u << 0u << QString();
        // The control flag is set here, so a check of the flags alone would take it. The key
        // itself has to be recognised as a modifier.
        QTest::newRow("control on its own") << kControlL << int(Qt::ControlModifier) << false << 0u << 0u << QString();
    }
    void recordedKeys()
    {
        QFETCH(quint32, keysym);
        QFETCH(int, flags);
        QFETCH(bool, taken);
        QFETCH(quint32, keyCode);
        QFETCH(quint32, mask);
        QFETCH(QString, label);
        const auto shortcut = DevHotkeys::recorded(keysym, Qt::KeyboardModifiers(flags));
        QCOMPARE(shortcut.has_value(), taken);
        // Compared only for a press that was taken; the other rows hold an empty optional that
        // must not be dereferenced.
        if (taken)
            QCOMPARE(*shortcut, (DevHotkeys::Shortcut{keyCode, mask, label}));
    }

    // At least one and at most six profiles, at least one tile, no tile twice.
    void limits()
    {
        Fixture f;
        const auto page = f.page();
        QVERIFY(!page->canRemoveProfile());
        page->removeProfile("standard");
        QCOMPARE(page->profileIds(), QStringList{"standard"});
        // A refused removal must not write either: the key stays absent, so the page goes on
        // showing the default.
        QVERIFY(!Defaults::shared().contains(kProfiles));

        // One profile is there already, so five of the seven calls succeed and the last two are
        // refused at six.
        for (int i = 0; i < 7; ++i)
            page->addProfile();
        QCOMPARE(page->profileIds().size(), 6);
        QVERIFY(!page->canAddProfile());
        QVERIFY(page->canRemoveProfile());
        QCOMPARE(storedJson(kProfiles).array().size(), 6);
        // Each new profile's tile is offered at once.
        QCOMPARE(addableIds(*page).mid(0, 5), ids(DevTile::available()).mid(1, 5));

        // Tiles: what is chosen is not offered again, and the last one stays.
        QVERIFY(!addableIds(*page).contains(kPorts));
        page->addTile(kPorts);
        // Both ids name no tile, and the call before them names one that is already chosen. None
        // of the three may change the list or store anything.
        page->addTile(QStringLiteral("tool:unknown"));
        page->addTile(QStringLiteral("nonsense"));
        QCOMPARE(ids(page->tileList()), ids(DevTile::defaults()));
        QVERIFY(!Defaults::shared().contains(kTiles));
        // Removing at index 0 takes the tiles from the front, so the one left over is the last
        // default, "tool:helpers". The extra removal after the loop has to be refused.
        while (page->tileList().size() > 1)
            page->removeTile(0);
        page->removeTile(0);
        QCOMPARE(ids(page->tileList()), QStringList{"tool:helpers"});
        // With a single tile both directions lead off the list, so neither move may change the
        // order or the stored value.
        page->moveTile(0, -1);
        page->moveTile(0, 1);
        QCOMPARE(Defaults::shared().value(kTiles), QVariant(QVariantList{"tool:helpers"}));
    }

    // Each action stores at once, in the stored form and with its types.
    void actionsStore()
    {
        Fixture f;
        const auto page = f.page();
        // This local hides the free function ids() for the rest of the test, so tile lists are
        // compared directly further down. Two signals are watched because a change of the set of
        // profiles and a change inside one are reported apart.
        QSignalSpy ids(page.get(), &DevProfilesSettings::profileIdsChanged);
        QSignalSpy profiles(page.get(), &DevProfilesSettings::profilesChanged);
        page->addProfile();
        QCOMPARE(ids.count(), 1);
        const QString added = page->profileIds().last();
        QCOMPARE(QUuid::fromString(added).isNull(), false);
        QJsonArray stored = storedJson(kProfiles).array();
        // The default profile was not stored until now. The first change writes the full list, so
        // the standard profile comes first and the new one second.
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1).toObject(), (QJsonObject{{"id", added},
                                                        {"name", "Neues Profil"},
                                                        {"actions", QJsonArray{"browserCaches"}},
                                                        {"closesBrowsers", false}}));

        // Typing stores each keystroke, an empty name included; the cards stay.
        page->setProfileName(added, "K");
        page->setProfileName(added, "");
        QCOMPARE(storedJson(kProfiles).array().at(1).toObject().value("name"), QJsonValue(QString()));
        page->setProfileName(added, QStringLiteral("Zeilen\numbruch „x“"));
        QCOMPARE(storedJson(kProfiles).array().at(1).toObject().value("name").toString(),
                 QStringLiteral("Zeilen\numbruch „x“"));
        // Still the one signal from adding the profile: renaming must not report a new set of ids.
        QCOMPARE(ids.count(), 1);
        const int before = profiles.count();
        page->setProfileName(added, QStringLiteral("Zeilen\numbruch „x“"));
        QCOMPARE(profiles.count(), before); // the same value writes nothing

        // Off and on again moves an action to the end; closing browsers is a Boolean.
        page->setProfileAction("standard", 0, false);
        page->setProfileAction("standard", 0, true);
        // There is no action with index 7, so this call has to change nothing.
        page->setProfileAction("standard", 7, true);
        page->setClosesBrowsers("standard", true);
        QCOMPARE(storedJson(kProfiles).array().at(0).toObject(),
                 (QJsonObject{{"id", "standard"},
                              {"name", "Frisch starten"},
                              {"actions", QJsonArray{"aiTools", "dns", "browserCaches"}},
                              {"closesBrowsers", true}}));

        // Tiles: a list of texts in the panel's order.
        page->moveTile(0, 1);
        page->addTile("profile:" + added);
        page->removeTile(1);
        // Index 5 is now the last of six tiles, so a move further down has to leave the order
        // alone.
        page->moveTile(5, 1);
        const QVariant tiles = Defaults::shared().value(kTiles);
        // The types are checked apart from the content, because toStringList() would also convert
        // entries that were not stored as strings.
        QCOMPARE(tiles.typeId(), QMetaType::QVariantList);
        QCOMPARE(tiles.toList().first().typeId(), QMetaType::QString);
        QCOMPARE(tiles.toStringList(), (QStringList{"tool:project", "tool:aiTools", "tool:browser", "tool:ports",
                                                    "tool:helpers", "profile:" + added}));
        QCOMPARE(DevTile::chosen(), page->tileList());

        // Removing a shortcut stores the map without it.
        f.hotkeys->set(DevHotkeys::Shortcut{kK, kCtrlOpt, "⌃⌥K"}, kPorts);
        QCOMPARE(tileRow(*page, kPorts).value("shortcut").toString(), QStringLiteral("⌃⌥K"));
        page->removeShortcut(kPorts);
        QCOMPARE(storedJson(kShortcuts).object(), QJsonObject());
        // Removing the shortcut also has to release the key on the desktop, not just drop it from
        // the stored map.
        QVERIFY(f.recording.active().isEmpty());
    }

    // A removed profile takes its hot key along: kept, it could be neither
    // seen nor removed on the page and would start the standard profile.
    void removedProfileDropsItsHotKey()
    {
        Fixture f;
        const auto page = f.page();
        page->addProfile();
        const QString added = page->profileIds().last();
        const QString tile = "profile:" + added;
        page->addTile(tile);
        f.hotkeys->set(DevHotkeys::Shortcut{kH, GlobalHotkeys::cmdKey, "⌘H"}, tile);
        // A second shortcut that has nothing to do with the profile, to show that the removal
        // takes out one entry and leaves the others.
        f.hotkeys->set(DevHotkeys::Shortcut{kK, kCtrlOpt, "⌃⌥K"}, kPorts);
        page->removeProfile(added);
        QCOMPARE(page->profileIds(), QStringList{"standard"});
        QCOMPARE(storedJson(kShortcuts).object().keys(), QStringList{kPorts});
        QCOMPARE(f.hotkeys->shortcuts().keys(), QStringList{kPorts});
        QCOMPARE(f.recording.active().size(), 1);
        // The tile itself stays on the page, titled "Profil", until it is made again.
        QCOMPARE(tileRow(*page, tile).value("title").toString(), QStringLiteral("Profil"));
        QCOMPARE(tileRow(*page, tile).value("shortcut").toString(), QString());
        // The page keeps the row so that it does not vanish under the user, while
        // DevTile::chosen() leaves out a tile whose profile no longer exists.
        QVERIFY(!DevTile::chosen().contains(*DevTile::fromId(tile)));
    }

    // Recording on a real display: XTest types into the app's window; a
    // bare letter goes on recording, ⌃⌥K, ⇧K and ⇧F5 are taken, Escape
    // keeps the old. The recorded key then fires while another client has
    // the keyboard.
    void recordOnX()
    {
        if (!onX())
            QSKIP("no X display for this test");
        X11Hotkeys desktop;
        QVERIFY(desktop.isAvailable());
        GlobalHotkeys::setCurrent(&desktop);
        // Declared after desktop, so it runs first on leaving the test, also after a failed check:
        // the current hot keys are reset before the object they point to is destroyed.
        auto restore = qScopeGuard([] { GlobalHotkeys::setCurrent(nullptr); });
        Fixture f(&desktop);
        const auto page = f.page();
        TypingWindow app;
        QVERIFY(app.activate());
        // A second connection to the same X server. Its keys take the real path through the
        // server, unlike QTest key events, which are handed straight to a window.
        XClient keyboard(qgetenv("DISPLAY"));
        QVERIFY(keyboard.isConnected());

        page->startRecording(kPorts);
        QCOMPARE(tileRow(*page, kPorts).value("recording"), QVariant(true));
        // Without a modifier this press is swallowed but not taken, so the recording is still on
        // for the combination that follows.
        keyboard.type({'k'});
        keyboard.type({kControlL, kAltL, 'k'});
        QTRY_VERIFY(!page->isRecording());
        QCOMPARE(app.typed(), QString()); // the bare letter was taken too
        QCOMPARE(f.hotkeys->shortcuts().value(kPorts), (DevHotkeys::Shortcut{kK, kCtrlOpt, "⌃⌥K"}));
        QCOMPARE(storedJson(kShortcuts).object(),
                 (QJsonObject{{kPorts, QJsonObject{{"keyCode", 40}, {"modifiers", 0x1800}, {"label", "⌃⌥K"}}}}));
        QVERIFY(storedJson(kShortcuts).object().value(kPorts).toObject().value("keyCode").isDouble());
        QCOMPARE(tileRow(*page, kPorts).value("working"), QVariant(true));
        // Keys reach the app again.
        keyboard.type({'x'});
        QTRY_COMPARE(app.typed(), QStringLiteral("x"));

        const QString helpers = QStringLiteral("tool:helpers");
        page->startRecording(helpers);
        // Shift alone is enough as a modifier. This is the same key as the ⌃⌥K just stored for the
        // ports tile, but with another mask, so the two do not collide.
        keyboard.type({kShiftL, 'k'});
        QTRY_VERIFY(!page->isRecording());
        QCOMPARE(f.hotkeys->shortcuts().value(helpers), (DevHotkeys::Shortcut{kK, GlobalHotkeys::shiftKey, "⇧K"}));
        page->startRecording(helpers);
        keyboard.type({kShiftL, kF5});
        QTRY_VERIFY(!page->isRecording());
        QCOMPARE(f.hotkeys->shortcuts().value(helpers), (DevHotkeys::Shortcut{0x60, GlobalHotkeys::shiftKey, "⇧F5"}));
        page->startRecording(helpers);
        // Escape ends the recording without a new value, so the ⇧F5 recorded just before has to
        // remain.
        keyboard.type({kEscape});
        QTRY_VERIFY(!page->isRecording());
        QCOMPARE(f.hotkeys->shortcuts().value(helpers).label, QStringLiteral("⇧F5"));
        // Still just the "x" typed between recordings: none of the later recorded keys reached the
        // text field.
        QCOMPARE(app.typed(), QStringLiteral("x"));

        // Another client's window has the keyboard: ⌃⌥K still reaches the tile.
        const xcb_window_t other = xcb_generate_id(keyboard.c);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(keyboard.c)).data;
        xcb_create_window(keyboard.c, XCB_COPY_FROM_PARENT, other, keyboard.root, 600, 400, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // X refuses the focus to a window that is not viewable, so the window is mapped before the
        // focus is set.
        xcb_map_window(keyboard.c, other);
        xcb_set_input_focus(keyboard.c, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
        // Waiting for a reply makes the server work through the requests above first, so the focus
        // has moved before the test goes on. The caller owns the reply, hence the free.
        std::free(xcb_get_input_focus_reply(keyboard.c, xcb_get_input_focus(keyboard.c), nullptr));
        // Waits until the app has noticed the loss of focus. Otherwise the press could still
        // arrive as an ordinary key of its own window, which would not prove the grab.
        QTRY_VERIFY(!app.window->isActive());
        keyboard.type({kControlL, kAltL, 'k'});
        QTRY_COMPARE(f.panelOpenings, 1);
        // The title is still the one the fixture began with, so the press opened the panel but did
        // not replace the running work.
        QCOMPARE(f.process.title(), QStringLiteral("Helfer")); // the busy process started nothing
    }

    // Recording ends when the window hides or the page goes; the monitor
    // would otherwise keep every key of the app for itself.
    void recordingEndsWithThePage_data()
    {
        QTest::addColumn<bool>("hideWindow");
        QTest::newRow("window hidden") << true;
        QTest::newRow("other page") << false;
    }
    void recordingEndsWithThePage()
    {
        QFETCH(bool, hideWindow);
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::developer);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QList<QQuickItem *> buttons;
        // The page is built some time after the window shows, so the search is repeated until
        // there are buttons. The assignment inside the condition keeps the last result for use
        // below.
        QTRY_VERIFY(!(buttons = named(window->contentItem(), "devRecordButton")).isEmpty());
        // Reached through the page as a user would: "Ändern" of the first row.
        QPointer<DevProfilesSettings> page =
            named(window->contentItem(), "devProfilesSections").value(0)->findChild<DevProfilesSettings *>();
        QVERIFY(page);
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        const QPointF at = buttons.first()->mapToItem(scroller, QPointF(0, 0));
        // Brings the button about 200 below the top of the scroller: from an unscrolled page with
        // the button at 900 it scrolls to 700. For a button higher than 200 the result is held at
        // 0.
        scroller->setProperty("contentY", std::max(0.0, at.y() - 200));
        QTRY_VERIFY(buttons.first()->mapToItem(scroller, QPointF(0, 0)).y() < 400);
        click(window, buttons.first());
        QVERIFY(page->isRecording());
        // The rows are made anew with the recording state.
        QTRY_COMPARE(named(window->contentItem(), "devRecordButton").first()->property("text").toString(),
                     QStringLiteral("Abbrechen"));

        if (hideWindow) {
            window->hide();
            // Hiding may either destroy the page or just stop its recording; both count as ended.
            QTRY_VERIFY(!page || !page->isRecording());
        } else {
            // Goes through the selection object of the settings view, so that the page is left by
            // the view's own switch to another section.
            auto *selection = window->property("view").value<QQuickItem *>()->property("selection").value<SettingsSelection *>();
            selection->select(QStringLiteral("general"));
            QTRY_VERIFY(!page);
        }
        TypingWindow app;
        QVERIFY(app.activate());
        // Sent to a different window of the same app on purpose: a monitor still recording would
        // take these keys, and the text would stay empty.
        QTest::keyClick(app.window.get(), Qt::Key_O);
        QTest::keyClick(app.window.get(), Qt::Key_K);
        QTRY_COMPARE(app.typed(), QStringLiteral("ok"));
        QCOMPARE(DevHotkeys::shared().shortcuts().contains(QStringLiteral("profile:standard")), false);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // A shortcut another program holds looks not working: its label in the
    // danger colour with the reason as its tooltip. One the system took
    // looks as usual.
    void takenShortcutShowsAsNotWorking()
    {
        if (!onX())
            QSKIP("no X display for this test");
        // Grabs ⌃⌥H before the app asks for it. X gives a key combination to one client at a time,
        // so the app's own grab has to fail. The client must stay alive throughout, as its grabs
        // end with its connection.
        XClient other(qgetenv("DISPLAY"));
        QVERIFY(other.grab('h', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        X11Hotkeys desktop;
        GlobalHotkeys::setCurrent(&desktop);
        // The shared hot keys outlive this test, so both shortcuts are taken back while desktop
        // still exists. Only after that is the current object reset.
        auto restore = qScopeGuard([] {
            DevHotkeys::shared().set(std::nullopt, kPorts);
            DevHotkeys::shared().set(std::nullopt, QStringLiteral("tool:helpers"));
            GlobalHotkeys::setCurrent(nullptr);
        });
        DevHotkeys::shared().set(DevHotkeys::Shortcut{kH, kCtrlOpt, "⌃⌥H"}, kPorts);
        DevHotkeys::shared().set(DevHotkeys::Shortcut{kK, kCtrlOpt, "⌃⌥K"}, QStringLiteral("tool:helpers"));
        QVERIFY(!DevHotkeys::shared().isWorking(kPorts));
        QVERIFY(DevHotkeys::shared().isWorking(QStringLiteral("tool:helpers")));

        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::developer);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QList<QQuickItem *> states;
        // Two rows have a shortcut and the others show no label, so waiting for exactly two also
        // rules out stray labels.
        QTRY_COMPARE((states = named(window->contentItem(), "devShortcutState")).size(), 2);
        QMap<QString, QQuickItem *> byLabel;
        // Found by label rather than by position, so the check does not depend on the order of the
        // tiles.
        for (QQuickItem *s : states)
            byLabel.insert(s->property("text").toString(), s);
        QVERIFY(byLabel.contains("⌃⌥H") && byLabel.contains("⌃⌥K"));
        QCOMPARE(byLabel["⌃⌥H"]->property("color").value<QColor>(), Theme::shared().danger());
        // An attached property is looked up by its type name, which needs the QML context of the
        // item; without that context "Tooltip" could not be resolved.
        QCOMPARE(QQmlProperty(byLabel["⌃⌥H"], "Tooltip.text", qmlContext(byLabel["⌃⌥H"])).read().toString(),
                 QStringLiteral("Von einem anderen Programm belegt – wirkt nicht."));
        QCOMPARE(byLabel["⌃⌥K"]->property("color").value<QColor>(), Theme::shared().ink());
        QCOMPARE(QQmlProperty(byLabel["⌃⌥K"], "Tooltip.text", qmlContext(byLabel["⌃⌥K"])).read().toString(), QString());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The sections in every look: as stored by default; six profiles with a
    // shortcut that works, one that does not, and a recording row.
    void render_data() { KitTestSupport::addLookRows(700, 640); }
    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(int, width);
        // The row's tag names the look and goes into the picture's file name, so the looks do not
        // overwrite each other.
        const QString look = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        RecordingHotkeys keys;
        keys.taken << GlobalHotkeys::Key{kH, kCtrlOpt};
        GlobalHotkeys::setCurrent(&keys);
        auto restore = qScopeGuard([] {
            DevHotkeys::shared().set(std::nullopt, kPorts);
            DevHotkeys::shared().set(std::nullopt, QStringLiteral("tool:helpers"));
            GlobalHotkeys::setCurrent(nullptr);
        });

        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The margins are part of the sums: 32 on each side makes the page 64 narrower than the
        // window, so 636 at a width of 700, and 26 above and below makes the window 52 higher than
        // the page.
        component.setData("import QtQuick\nimport Quorvel.Kit\nimport Quorvel.Screens.Settings\n"
                          "Window { color: Theme.settingsPage; property alias page: page\n"
                          "  height: page.implicitHeight + 52\n"
                          "  SettingsDevProfiles { id: page; x: 32; y: 26; width: parent.width - 64; shown: true } }\n",
                          QUrl());
        // Returns a result instead of checking by itself, as QVERIFY leaves a function with a
        // plain return and cannot be used in one that returns bool. A fresh window is made for
        // each state.
        auto shoot = [&](const QString &state) -> bool {
            std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
            if (!window) {
                qWarning("%s", qPrintable(component.errorString()));
                return false;
            }
            window->setWidth(width);
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                return false;
            auto *page = window->property("page").value<QQuickItem *>();
            auto *model = page->findChild<DevProfilesSettings *>();
            if (state == QLatin1String("full")) {
                // Five added to the standard profile make six, the most the page allows.
                for (int i = 0; i < 5; ++i)
                    model->addProfile();
                model->setProfileName(model->profileIds().at(1), QStringLiteral("Nur Browser – schnell"));
                // Started last, so that the recording row is in the picture.
                model->startRecording(QStringLiteral("tool:aiTools"));
            }
            QTest::qWait(50);
            const QImage image = window->grabWindow();
            // Stopped once the picture is taken, so no recording stays on while the layout is
            // checked or when the window goes.
            model->stopRecording();
            const QStringList problems = LayoutChecks::problems(window->contentItem());
            if (!problems.isEmpty())
                qWarning("%s", qPrintable(problems.join(QLatin1Char('\n'))));
            // The picture is saved only if the layout is clean of problems, because the second
            // half is not evaluated otherwise. A save that fails also fails the state.
            return problems.isEmpty()
                   && image.save(QDir(KitTestSupport::renderDir())
                                     .filePath(QStringLiteral("settings-devprofiles-%1-%2.png").arg(state, look)));
        };
        // Taken before any shortcut is set, so that this picture shows the page in its default
        // state.
        QVERIFY(shoot(QStringLiteral("default")));
        DevHotkeys::shared().set(DevHotkeys::Shortcut{kH, kCtrlOpt, "⌃⌥H"}, kPorts);
        DevHotkeys::shared().set(DevHotkeys::Shortcut{kK, kCtrlOpt | GlobalHotkeys::cmdKey, "⌃⌥⌘K"},
                                 QStringLiteral("tool:helpers"));
        QVERIFY(shoot(QStringLiteral("full")));
        for (const QString &key : {kProfiles, kTiles})
            Defaults::shared().remove(key);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The tray panel's gear asks for the tiles section: the page scrolls to
    // it and lights its heading.
    void jumpToTiles()
    {
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::developer, QStringLiteral("dev-kacheln"));
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Highlighting happens some time after the window opens, once the page has scrolled, so
        // this waits up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(SettingsNavigator::shared().highlighted(), QStringLiteral("dev-kacheln"), 10000);
        // The heading's marker lights, on screen.
        QQuickItem *marker = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // Compared by its beginning, as QML adds a generated suffix to the class names of its
            // types. Unlike named(), this walk also enters hidden items.
            if (QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("SettingsAnchorMarker"))
                && item->property("anchor").toString() == QLatin1String("dev-kacheln"))
                marker = item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        QVERIFY(marker);
        QTRY_COMPARE(marker->opacity(), 1.0);
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        const QPointF at = marker->mapToItem(scroller, QPointF(0, marker->height() / 2));
        // The middle of the marker must lie inside the visible part of the scroller. Being lit
        // alone would not show that the page scrolled to it.
        QVERIFY2(at.y() > 0 && at.y() < scroller->height(), qPrintable(QString::number(at.y())));
        QTest::qWait(400);
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath("settings-developer-kacheln-lit.png")));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    // Activated in initTestCase() and kept as a member, so it stays in place for all tests and
    // goes with the test object.
    MacTree m_tree;
};

} // namespace tst_settings_devprofiles

// On a private X server when there is one, so that keys can be typed and
// grabbed; else offscreen, and the tests that need X skip.
QUORVEL_TEST_MAIN_FUNCTION
{
    std::unique_ptr<Xvfb> x = std::make_unique<Xvfb>(QStringLiteral("1440x900x24"));
    if (!x->display().isEmpty()) {
        // The environment is set before QApplication is built, as Qt picks its platform plugin
        // there. The tests read DISPLAY again for their own connections. The server object is
        // declared before the application and so outlives it.
        qputenv("DISPLAY", x->display());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    tst_settings_devprofiles::TestSettingsDevProfiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_devprofiles.moc"
