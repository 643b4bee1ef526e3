// The Mavrix page of the settings window: the ports field, the extra folders
// judged in a Mac tree with real links, stored values of every type shown
// as the tools read them, each action read back from the saved property
// list with its types, and the page rendered in every look into
// render/settings-developer-<state>-<look>.png.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AppShell.h"
#include "CleanupGuard.h"
#include "CleanupPrefs.h"
#include "Clock.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "DevLog.h"
#include "DeveloperActions.h"
#include "FolderChooser.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "SettingsNavigator.h"
#include "SettingsPageModel.h"
#include "Theme.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace tst_settings_developer {

// These are the names under which the page stores its values; the tests read them straight from
// the saved file, so they have to match the page's own keys letter for letter.
const QString kPorts = QStringLiteral("developerPorts");
const QString kOff = QStringLiteral("devOffTargets");
const QString kFolders = QStringLiteral("devExtraFolders");
const QString kMinutes = QStringLiteral("devHelperMinutes");
// init() removes every key listed here, so each test starts with nothing stored. A key that a test
// writes but that is absent from this list would carry its value over into the next test.
const QStringList kPageKeys{kPorts, kOff, kFolders, kMinutes, QStringLiteral("devDryRun"),
                            QStringLiteral("devLogging"), QString(CleanupPrefs::enabledKey)};

// The chooser answers with whatever the test put in `next`; nothing means
// the user cancelled.
class ScriptedChooser : public FolderChooser
{
public:
    // Stays as set until a test or init() changes it, so two triggers in a row get the same
    // answer.
    std::optional<QString> next;
    // Each call is recorded, so a test can check how often the chooser was asked and with which
    // texts. init() empties it, which is why a count of 1 holds for each data row.
    QList<Request> requests;
    // The answer is there at once: the returned future is already finished and holds its own copy
    // of `next`. A test must therefore set `next` before it triggers the page; setting it
    // afterwards changes only a later call.
    QFuture<std::optional<QString>> choose(const Request &request) override
    {
        requests << request;
        return QtFuture::makeReadyFuture(next);
    }
};

// What the saved file holds, read back from disk: types as stored.
QVariantMap saved()
{
    // Reads the file anew at each call instead of asking Defaults for the value, so both the write
    // and the type on disk are checked. The tests mostly call this right after a setter without
    // waiting, so they rely on the change having reached the file by then.
    QFile file(Defaults::shared().file());
    // A file that cannot be opened or decoded gives an empty map, in which every key reads as
    // absent and value() returns an invalid variant.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVariant root;
    if (!Defaults::decodePlist(file.readAll(), &root))
        return {};
    return root.toMap();
}

// The elements are made from qint64, so each carries the 64-bit integer type. A list of plain ints
// with the same numbers would fail in sameTyped().
QVariantList integers(const QList<qint64> &values)
{
    QVariantList out;
    for (qint64 v : values)
        out << v;
    return out;
}

// Builds a list of variants rather than handing on the QStringList: a variant holding a
// QStringList has another type id than one holding a QVariantList, and sameTyped() would refuse
// it.
QVariantList strings(const QStringList &values)
{
    QVariantList out;
    for (const QString &v : values)
        out << v;
    return out;
}

// Equal values with equal types, all the way down.
bool sameTyped(const QVariant &a, const QVariant &b)
{
    // The type has to be compared first, since QVariant's own == converts between number types: an
    // int 3000 and a 64-bit 3000 are equal to it, yet they count as different here.
    if (a.typeId() != b.typeId())
        return false;
    // Lists are compared element by element through this same function. A plain == on two lists
    // would fall back to QVariant's converting comparison for each element and let a wrong number
    // type through.
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList la = a.toList(), lb = b.toList();
        // Checked before the loop, which indexes both lists with the same i.
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!sameTyped(la[i], lb[i]))
                return false;
        return true;
    }
    // Reached only with equal types that are not variant lists. Two invalid variants are equal as
    // well, so an absent key can be compared with an absent key.
    return a == b;
}

// Writes the type in front of each value, so a failure that is only about types can be read: a
// text 3000 appears as QString:3000, a 64-bit number as qlonglong:3000. Lists are described
// recursively in brackets.
QString described(const QVariant &v)
{
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &e : v.toList())
            parts << described(e);
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    // An invalid variant has no type name, hence "none". Both arguments are filled in by one arg()
    // call, so a value that itself contains %1 or %2 is printed unchanged.
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "none"), v.toString());
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: a failure
// has to end the test itself and be reported at the test's line. The arguments appear twice in it,
// so pass only expressions that can be evaluated again without effect, such as saved().
#define COMPARE_TYPED(actual, expected)                                                                        \
    QVERIFY2(sameTyped(actual, expected),                                                                      \
             qPrintable(described(actual) + QStringLiteral(" ≠ ") + described(expected)))

// Walks the sections and their rows as the page gives them at this moment and returns the first
// row with the key. Without a match the map is empty, so a field read from it comes out as empty
// text or false; that also makes it usable inside QTRY_ macros, which call it until the row fits.
QVariantMap rowFor(const SettingsPageModel &page, const QString &key)
{
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("key")).toString() == key)
                return row.toMap();
    return {};
}

// Collects the rows of one kind across all sections in page order. The tests use it for the
// "folder" rows, of which there is one for each folder shown.
QVariantList rowsOfKind(const SettingsPageModel &page, const QString &kind)
{
    QVariantList out;
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("kind")).toString() == kind)
                out << row;
    return out;
}

// The refusal is the detail text of the row that adds folders. An empty result can also mean that
// the row was not found, so the tests first wait for that row to be enabled, which only an
// existing row can be.
QString refusalShown(const SettingsPageModel &page)
{
    return rowFor(page, kFolders).value(QStringLiteral("detail")).toString();
}

// Searches depth first, the item itself before its children, and returns nullptr when nothing
// fits. Hidden items are passed over: isVisible() also takes the parents into account, so a field
// inside a hidden page is not mistaken for the one on screen. The root must not be null.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

class TestSettingsDeveloper : public QObject
{
    Q_OBJECT

private slots:
    // The Mac tree is activated before the shared defaults are reset, so that whatever the reset
    // sets up anew finds the tree already in place. The chooser in use until now is remembered
    // before it is replaced, since cleanupTestCase() has to hand it back.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
        m_previousChooser = DeveloperActions::shared().chooser();
        DeveloperActions::shared().setChooser(&m_chooser);
    }
    void cleanupTestCase()
    {
        // The shared actions hold a plain pointer to m_chooser, a member of this object. They get
        // the earlier chooser back before this object goes, or they would keep a pointer to a
        // destroyed one.
        DeveloperActions::shared().setChooser(m_previousChooser);
        // render() pins an appearance and sets a density on shared objects that outlive it; both
        // are set back here, once all its rows have run.
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }
    void init()
    {
        // Qt Test calls init() before each data row, not just before each test function, so the
        // rows of one table do not see each other's values. The folders in m_tree are not touched
        // here and stay from row to row.
        for (const QString &key : kPageKeys)
            Defaults::shared().remove(key);
        // logButtons() starts from a page without a log, and other tests write one.
        QFile::remove(DevLog::file());
        m_chooser.next.reset();
        m_chooser.requests.clear();
        // A shell of an earlier test took its own chooser with it.
        DeveloperActions::shared().setChooser(&m_chooser);
    }

    // What is typed is split at every character that is no number; pieces
    // in other digits, out of range or past the eighth are dropped. The
    // field keeps the text as typed; the list is stored with integer types.
    void portsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("stored");
        QTest::newRow("separators") << "3000;5173 abc 8080" << QList<qint64>{3000, 5173, 8080};
        // Out-of-range numbers vanish one by one and do not spoil the rest: 0 and 70000 go, 22
        // stays.
        QTest::newRow("out of range") << "0, 70000, 22" << QList<qint64>{22};
        QTest::newRow("nine") << "1,2,3,4,5,6,7,8,9" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
        // The limit of eight counts the ports that are kept, not the pieces typed. Here are nine
        // pieces; the 0 is dropped and takes up no place, so the 8 at the end still gets in.
        QTest::newRow("ninth after a dropped one") << "0 1 2 3 4 5 6 7 8" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
        // Duplicates are kept as typed; nothing merges them.
        QTest::newRow("twice") << "3000, 3000" << QList<qint64>{3000, 3000};
        QTest::newRow("cleared") << "" << QList<qint64>{};
        QTest::newRow("letters only") << "keine" << QList<qint64>{};
        // Arabic digits are number characters, so they do not separate; they form a piece of their
        // own, which is then dropped as a whole instead of being read as 3000.
        QTest::newRow("arabic digits") << QString::fromUtf8("٣٠٠٠, 8080") << QList<qint64>{8080};
        QTest::newRow("full-width digits") << QString::fromUtf8("３０００ 22") << QList<qint64>{22};
        // The superscript two counts as a number character as well and so belongs to the piece
        // "3000²". That piece is no port, and the 3000 in it is lost with it; only 22 is left.
        QTest::newRow("superscript joins") << QString::fromUtf8("3000² 22") << QList<qint64>{22};
        // Twenty digits do not fit into a 64-bit integer, whose largest value has nineteen. The
        // piece has to be dropped and must not wrap round to some number that happens to be in
        // range.
        QTest::newRow("beyond 64 bits") << "99999999999999999999 22" << QList<qint64>{22};
        // A leading zero does not switch to octal: 08080 is the decimal 8080.
        QTest::newRow("leading zeros") << "08080" << QList<qint64>{8080};
        // The minus sign is no number character, so it only separates; there are no negative
        // pieces that would have to be refused.
        QTest::newRow("minus separates") << "-3000" << QList<qint64>{3000};
        QTest::newRow("newline and tab") << "3000\n\t5173" << QList<qint64>{3000, 5173};
    }
    void portsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, stored);
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        // With [1] stored beforehand, the "cleared" row also shows that the old list really is
        // replaced by an empty one, instead of just finding nothing there.
        page.setPortsText(QStringLiteral("1")); // a first edit, so "" is a change too
        page.setPortsText(typed);
        // The text is not rebuilt from the parsed list. If it were, "3000," would lose its comma
        // while the user is still typing the next port.
        QCOMPARE(page.portsText(), typed);
        COMPARE_TYPED(saved().value(kPorts), QVariant(integers(stored)));
    }

    // The field shows what the port tool watches; a stored value the tool
    // does not take stays stored until the field is edited.
    void portsShown_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QVariant() << "3000, 5173, 8080, 8000";
        QTest::newRow("text") << QVariant(QStringLiteral("3000")) << "3000, 5173, 8080, 8000";
        QTest::newRow("number") << QVariant(qint64(3000)) << "3000, 5173, 8080, 8000";
        // One element of another type makes the whole list unusable, so the defaults show and the
        // valid 22 does not. Compare the next row, where numbers out of range are left out singly.
        QTest::newRow("text in the list") << QVariant(QVariantList{qint64(22), QStringLiteral("80")})
                                          << "3000, 5173, 8080, 8000";
        QTest::newRow("out of range dropped") << QVariant(integers({22, 0, 70000, 443})) << "22, 443";
        // An empty list is a valid choice and shows an empty field; only an absent or unusable
        // value brings the defaults.
        QTest::newRow("empty list") << QVariant(QVariantList{}) << "";
        QTest::newRow("ten") << QVariant(integers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "1, 2, 3, 4, 5, 6, 7, 8";
    }
    void portsShown()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        Defaults::shared().setValue(kPorts, stored);
        // The comparison value comes from the file and not from `stored`, so what is checked is
        // that the saved value stays the same, in whatever form it was saved.
        const QVariant before = saved().value(kPorts);
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        QCOMPARE(page.portsText(), shown);
        // Other controls change, the ports stay as stored.
        page.setSwitch(QStringLiteral("devDryRun"), true);
        // Both controls write keys of their own. A page that saved all its values at once would
        // overwrite the stored ports here with what its field shows.
        page.trigger(QStringLiteral("devHelperMinutes:up"));
        COMPARE_TYPED(saved().value(kPorts), before);
        // The first edit of the field itself replaces even a value that could not be read, and
        // from then on the list holds integers.
        page.setPortsText(QStringLiteral("5173"));
        COMPARE_TYPED(saved().value(kPorts), QVariant(integers({5173})));
    }

    // Stored values of any type show as the tools read them and stay
    // stored until their own control changes.
    void storedShown_data()
    {
        // The stored key and the row's key are separate columns because one stored list feeds many
        // switches: devOffTargets stands behind all the rows called "target:…".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<QVariant>("shown");
        const QString minutes = kMinutes;
        QTest::newRow("minutes absent") << minutes << QVariant() << minutes << QVariant(10);
        QTest::newRow("minutes text") << minutes << QVariant(QStringLiteral("30")) << minutes << QVariant(10);
        // Zero is not raised to the smallest step of 1 but treated like a value that cannot be
        // used, and shows 10.
        QTest::newRow("minutes zero") << minutes << QVariant(qint64(0)) << minutes << QVariant(10);
        QTest::newRow("minutes 30") << minutes << QVariant(qint64(30)) << minutes << QVariant(30);
        // Values that are too large are cut instead: 5000 becomes 1440, the minutes of a day (24 ×
        // 60). This is the limit for reading; the stepper stops at 720, see minutesStepper().
        QTest::newRow("minutes beyond a day") << minutes << QVariant(qint64(5000)) << minutes << QVariant(1440);
        // A real number is not rounded to 12 or 13; its type alone makes it count as unusable.
        QTest::newRow("minutes real number") << minutes << QVariant(12.5) << minutes << QVariant(10);
        // For switches too, a value of the wrong type gives the default and is not converted: the
        // text "true" leaves the dry run off. Logging is on by default, so there the text "false"
        // and the number 0 both show as on.
        QTest::newRow("dry run text") << "devDryRun" << QVariant(QStringLiteral("true")) << "devDryRun" << QVariant(false);
        QTest::newRow("dry run on") << "devDryRun" << QVariant(true) << "devDryRun" << QVariant(true);
        QTest::newRow("logging text") << "devLogging" << QVariant(QStringLiteral("false")) << "devLogging"
                                      << QVariant(true);
        QTest::newRow("logging number") << "devLogging" << QVariant(qint64(0)) << "devLogging" << QVariant(true);
        // The list names the targets that are switched off, so the switch shows the opposite of
        // being listed. A bare text is no list, hence nothing is off and Arc shows as on.
        QTest::newRow("off targets text") << kOff << QVariant(QStringLiteral("browser.arc")) << "target:browser.arc"
                                          << QVariant(true);
        // Unlike with the ports, a foreign element does not spoil this list: the 5 is passed over
        // and browser.arc still counts as off.
        QTest::newRow("off targets mixed") << kOff << QVariant(QVariantList{QStringLiteral("browser.arc"), qint64(5)})
                                           << "target:browser.arc" << QVariant(false);
        QTest::newRow("off target") << kOff << QVariant(strings({"ai.zed"})) << "target:ai.zed" << QVariant(false);
        // Here the list names what is switched on. A bare text is not taken for a list with one
        // entry, so aiTools stays off.
        QTest::newRow("categories text") << QString(CleanupPrefs::enabledKey) << QVariant(QStringLiteral("aiTools"))
                                         << "category:aiTools" << QVariant(false);
        QTest::newRow("categories on") << QString(CleanupPrefs::enabledKey) << QVariant(strings({"aiModels"}))
                                       << "category:aiModels" << QVariant(true);
    }
    void storedShown()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, rowKey);
        QFETCH(QVariant, shown);
        Defaults::shared().setValue(key, stored);
        const QVariant before = saved().value(key);
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        const QVariantMap row = rowFor(page, rowKey);
        // Without this check a mistyped row key would show up only as an odd value in the
        // comparison below; the message names the row that is not there.
        QVERIFY2(!row.isEmpty(), qPrintable(rowKey));
        QCOMPARE(row.value(QStringLiteral("value")), shown);
        // Opening the page and reading its rows must not write anything, not even a corrected form
        // of the value.
        COMPARE_TYPED(saved().value(key), before);
    }

    // Stored text in the folder list shows no folder and stays.
    void foldersTextShowsNone()
    {
        // The path would be a valid entry in a list; as a bare text it must not be taken for a
        // list with one folder.
        Defaults::shared().setValue(kFolders, QStringLiteral("/Users/tester/cache"));
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        QVERIFY(rowsOfKind(page, QStringLiteral("folder")).isEmpty());
        COMPARE_TYPED(saved().value(kFolders), QVariant(QStringLiteral("/Users/tester/cache")));
    }

    // A target switch writes the sorted list of switched-off targets; all
    // on again is an empty list, not a missing key. A target switched
    // elsewhere meanwhile keeps its state.
    void targetSwitches()
    {
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        // Switched off in the order Safari, Claude, but expected in the file as ai.claude,
        // browser.safari: the order comes from sorting and not from the clicks.
        page.setSwitch(QStringLiteral("target:browser.safari"), false);
        page.setSwitch(QStringLiteral("target:ai.claude"), false);
        COMPARE_TYPED(saved().value(kOff), QVariant(strings({"ai.claude", "browser.safari"})));
        // Written past the page, as another part of the app would do it. Switching Claude on must
        // then remove only that entry; a page writing back its own older list would lose
        // browser.arc.
        Defaults::shared().setValue(kOff, strings({"ai.claude", "browser.arc", "browser.safari"}));
        page.setSwitch(QStringLiteral("target:ai.claude"), true);
        COMPARE_TYPED(saved().value(kOff), QVariant(strings({"browser.arc", "browser.safari"})));
        // The page takes up a change made elsewhere on its own, though not necessarily at once, so
        // the row is polled.
        QTRY_COMPARE(rowFor(page, QStringLiteral("target:browser.arc")).value(QStringLiteral("value")), QVariant(false));
        page.setSwitch(QStringLiteral("target:browser.arc"), true);
        page.setSwitch(QStringLiteral("target:browser.safari"), true);
        COMPARE_TYPED(saved().value(kOff), QVariant(QVariantList{}));
        // The paths show under the name.
        QCOMPARE(rowFor(page, QStringLiteral("target:browser.chrome")).value(QStringLiteral("detail")).toString(),
                 QStringLiteral("~/Library/Caches/Google/Chrome/<Profil>/Cache · "
                                "~/Library/Application Support/Google/Chrome/<Profil>/Service Worker"));
    }

    // An area switch applies to the set stored now: an area switched on
    // elsewhere while the page is open (the cleanup page, the one-time
    // enabling at start) stays on.
    void areaSwitchesKeepOtherAreas()
    {
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        page.setShown(true);
        QCOMPARE(rowFor(page, QStringLiteral("category:aiTools")).value(QStringLiteral("value")), QVariant(false));
        // Goes through CleanupPrefs and not through the page. Nothing was stored before, so the
        // set that is extended here is the default one: caches, temporary and trash.
        CleanupPrefs::setEnabled(CleanupPrefs::enabledSet() + QSet<CleanupCategory>{CleanupCategory::largeFiles});
        // The expected list is the default three, plus largeFiles from the line above, plus
        // aiTools from this switch, in sorted order.
        page.setSwitch(QStringLiteral("category:aiTools"), true);
        COMPARE_TYPED(saved().value(QString(CleanupPrefs::enabledKey)),
                      QVariant(strings({"aiTools", "caches", "largeFiles", "temporary", "trash"})));
        CleanupPrefs::setEnabled(CleanupPrefs::enabledSet() + QSet<CleanupCategory>{CleanupCategory::browserCaches});
        // The same the other way round: only aiTools leaves the set, and browserCaches, added a
        // moment ago outside the page, has to stay.
        page.setSwitch(QStringLiteral("category:aiTools"), false);
        COMPARE_TYPED(saved().value(QString(CleanupPrefs::enabledKey)),
                      QVariant(strings({"browserCaches", "caches", "largeFiles", "temporary", "trash"})));
        QTRY_COMPARE(rowFor(page, QStringLiteral("category:browserCaches")).value(QStringLiteral("value")),
                     QVariant(true));
    }

    // The stepper stays within 1…720 and stores integers; a stored value
    // of another type counts as 10 and is replaced only by a step.
    void minutesStepper()
    {
        Defaults &d = Defaults::shared();
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        // Index 0 of the row's options is the step down, index 1 the step up. The row is fetched
        // anew at each call, so the lambda can be polled; it needs the row to exist with both
        // options.
        const auto canStep = [&page](int which) {
            return rowFor(page, kMinutes)[QStringLiteral("options")].toList()[which].toMap()[QStringLiteral("enabled")].toBool();
        };
        QCOMPARE(rowFor(page, kMinutes).value(QStringLiteral("detail")).toString(), QStringLiteral("10 Min."));
        // Nothing is stored yet, so the step starts from the default shown: 10 becomes 11 and is
        // the first value written.
        page.trigger(QStringLiteral("devHelperMinutes:up"));
        COMPARE_TYPED(saved().value(kMinutes), QVariant(qint64(11)));
        QTRY_COMPARE(rowFor(page, kMinutes).value(QStringLiteral("detail")).toString(), QStringLiteral("11 Min."));

        d.setValue(kMinutes, qint64(720));
        QTRY_VERIFY(!canStep(1) && canStep(0));
        // trigger() is called directly although the button is disabled. The limit has to hold in
        // the action as well, or 721 would be stored.
        page.trigger(QStringLiteral("devHelperMinutes:up"));
        COMPARE_TYPED(saved().value(kMinutes), QVariant(qint64(720)));
        d.setValue(kMinutes, qint64(1));
        QTRY_VERIFY(canStep(1) && !canStep(0));
        // The lower end likewise: a step down from 1 stores no 0, which would be read as unusable
        // and show 10 again.
        page.trigger(QStringLiteral("devHelperMinutes:down"));
        COMPARE_TYPED(saved().value(kMinutes), QVariant(qint64(1)));

        d.setValue(kMinutes, QStringLiteral("viel"));
        QTRY_COMPARE(rowFor(page, kMinutes).value(QStringLiteral("value")), QVariant(10));
        COMPARE_TYPED(saved().value(kMinutes), QVariant(QStringLiteral("viel")));
        // The step is taken from the value shown, not from the text stored: 10 minus 1 gives 9,
        // and this integer replaces the text.
        page.trigger(QStringLiteral("devHelperMinutes:down"));
        COMPARE_TYPED(saved().value(kMinutes), QVariant(qint64(9)));
    }

    // A chosen folder is judged as written and where its links lead, in a
    // Mac tree with real links. Empty reason: accepted and stored as
    // written.
    void extraFolder_data()
    {
        // extraFolder() turns this shorthand into a real path; for accepted folders it is also the
        // title expected in the list, which shows the home as "~".
        QTest::addColumn<QString>("chosen"); // "~/…" in the home, "/…" in the tree's root
        QTest::addColumn<QString>("reason");
        const QString standard = QStringLiteral("„%1“ ist einer deiner Standardordner – der kommt nicht in Frage.");
        const QString home = QStringLiteral("Der Benutzerordner selbst kommt nicht in Frage.");
        const QString outside = QStringLiteral("Nur Ordner in deinem Benutzerordner – alles andere rührt Quorvel nicht an.");
        const QString guarded = QStringLiteral("Dieser Ordner ist geschützt – dort könnten Zugangsdaten oder "
                                               "Einstellungen liegen.");
        // The AI-tool folders the cleanup guard allows: a cache folder in the
        // Library's caches or application support, or in ~/.cache.
        QTest::newRow("tool cache") << "~/Library/Caches/Über Werkzeug/cache" << "";
        QTest::newRow("dot cache") << "~/.cache/werkzeug/cache" << "";
        QTest::newRow("Documents") << "~/Documents" << standard.arg(QStringLiteral("Documents"));
        // The slash at the end must neither hide that this is a standard folder nor appear in the
        // message.
        QTest::newRow("trailing slash") << "~/Schreibtisch/" << standard.arg(QStringLiteral("Schreibtisch"));
        // Any other folder in the home, whatever its name; a folder that
        // holds protected ones would empty them too.
        QTest::newRow("inside Documents") << "~/Documents/cache" << "";
        QTest::newRow("a project's cache") << "~/Projekte/web/cache" << "";
        QTest::newRow("not a cache's name") << "~/Library/Caches/Über Werkzeug" << "";
        // The Library itself is refused although caches inside it are accepted, because emptying
        // it would take the protected folders in it along.
        QTest::newRow("the Library") << "~/Library" << guarded;
        QTest::newRow("home") << "~" << home;
        QTest::newRow("outside") << "/private/tmp/cache" << outside;
        QTest::newRow("credentials") << "~/.ssh" << guarded;
        // The chosen folder is itself a link: the guard leaves a link's own
        // target alone, since removing a link never follows it.
        QTest::newRow("link to Documents") << "~/Library/Caches/A/cache" << standard.arg(QStringLiteral("Documents"));
        QTest::newRow("link to the home") << "~/Library/Caches/B/cache" << home;
        QTest::newRow("link outside") << "~/Library/Caches/C/cache" << outside;
        QTest::newRow("link to credentials") << "~/Library/Caches/D/cache" << guarded;
        // Both the link and its target are acceptable. What gets stored is the path of the link as
        // chosen, not the folder it leads to.
        QTest::newRow("link to a tool cache") << "~/Library/Caches/E/cache" << "";
        // Here a folder on the way is the link: Dokumente-Link leads to Documents, so the choice
        // really is Documents/cache, a folder inside a standard folder, and accepted like "inside
        // Documents" above.
        QTest::newRow("linked parent into a subfolder of Documents") << "~/Library/Caches/Dokumente-Link/cache" << "";
        // This is the one home path in the table that extraFolder() does not create in any form.
        QTest::newRow("vanished") << "~/Library/Caches/weg/cache" << "„~/Library/Caches/weg/cache“ gibt es nicht mehr.";
        // The link itself exists, but its target was not made. It has to read like a vanished
        // folder, under the path chosen and not under the target's.
        QTest::newRow("dangling link") << "~/Library/Caches/F/cache" << "„~/Library/Caches/F/cache“ gibt es nicht mehr.";
        // "<bytes>" is only a marker: the name cannot be written as text here, so extraFolder()
        // puts in a path made from raw bytes.
        QTest::newRow("not UTF-8") << "<bytes>"
                                   << "Der Name dieses Ordners ist kein gültiger Text (UTF-8) – Quorvel kann ihn "
                                      "nicht sicher ansprechen. Benenne ihn um und wähle ihn erneut.";
    }
    void extraFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, reason);
        const QString home = m_tree.home();
        // All folders and links are made for every row, whichever one it chooses. Documents comes
        // into being as the parent of Documents/cache.
        for (const char *folder : {"Library/Caches/Über Werkzeug/cache", ".cache/werkzeug/cache", "Documents/cache",
                                   "Schreibtisch", ".ssh", "Projekte/web/cache"})
            QVERIFY(QDir().mkpath(m_tree.userPath(QString::fromUtf8(folder))));
        QVERIFY(QDir().mkpath(m_tree.path(QStringLiteral("/private/tmp/cache"))));
        // The tree lasts for the whole test object, so from the second row on the link is already
        // there, and QFile::link() does not replace an existing file. It is therefore removed
        // first; that takes away the link only, not the folder it points to.
        const auto link = [this](const QString &target, const QString &at) {
            const QString path = m_tree.userPath(at);
            QDir().mkpath(QFileInfo(path).path());
            QFile::remove(path);
            return QFile::link(target, path);
        };
        QVERIFY(link(m_tree.userPath(QStringLiteral("Documents")), QStringLiteral("Library/Caches/A/cache")));
        QVERIFY(link(home, QStringLiteral("Library/Caches/B/cache")));
        QVERIFY(link(m_tree.path(QStringLiteral("/private/tmp/cache")), QStringLiteral("Library/Caches/C/cache")));
        QVERIFY(link(m_tree.userPath(QStringLiteral(".ssh")), QStringLiteral("Library/Caches/D/cache")));
        QVERIFY(link(m_tree.userPath(QStringLiteral("Library/Caches/Über Werkzeug/cache")),
                     QStringLiteral("Library/Caches/E/cache")));
        QVERIFY(link(m_tree.userPath(QStringLiteral("Documents")), QStringLiteral("Library/Caches/Dokumente-Link")));
        QVERIFY(link(m_tree.userPath(QStringLiteral("nirgends")), QStringLiteral("Library/Caches/F/cache")));
        // A name that is not valid UTF-8, made from its bytes.
        const QByteArray badName = QFile::encodeName(m_tree.userPath(QStringLiteral("Library/Caches"))) + "/\xff";
        ::mkdir(badName.constData(), 0700);
        ::mkdir((badName + "/cache").constData(), 0700);
        // Qt cannot list such a name, so the tree's own removal leaves it behind.
        auto removeBadName = qScopeGuard([badName] {
            ::rmdir((badName + "/cache").constData());
            ::rmdir(badName.constData());
        });

        // "~/Library" loses its first character and becomes the home path plus "/Library";
        // anything without "~" is placed under the tree's root. The marker "<bytes>" goes through
        // that last branch too and is then overwritten.
        QString path;
        if (chosen == QLatin1String("~"))
            path = home;
        else if (chosen.startsWith(QLatin1String("~/")))
            path = home + chosen.mid(1);
        else
            path = m_tree.path(chosen);
        if (chosen == QLatin1String("<bytes>"))
            path = QFile::decodeName(badName + "/cache");

        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        m_chooser.next = path;
        page.trigger(kFolders);
        QCOMPARE(m_chooser.requests.size(), 1);
        QCOMPARE(m_chooser.requests.first().acceptLabel, QStringLiteral("Hinzufügen"));
        QCOMPARE(m_chooser.requests.first().title, QStringLiteral("Ordner hinzufügen"));
        QCOMPARE(m_chooser.requests.first().message, QStringLiteral("Ordner wählen, den „KI-Werkzeuge“ zusätzlich leeren soll."));
        // The choice is judged between the trigger and this point. The add row being enabled is
        // the sign that the verdict can be read.
        QTRY_VERIFY(rowFor(page, kFolders).value(QStringLiteral("enabled")).toBool());
        QCOMPARE(refusalShown(page), reason);
        if (reason.isEmpty()) {
            // "As written" means after cleanPath: double or trailing slashes go, while links stay
            // unresolved, so the E/cache row expects its own path and not that of the tool cache.
            COMPARE_TYPED(saved().value(kFolders), QVariant(strings({QDir::cleanPath(path)})));
            QTRY_COMPARE(rowsOfKind(page, QStringLiteral("folder")).size(), 1);
            const QVariantMap row = rowsOfKind(page, QStringLiteral("folder")).first().toMap();
            QCOMPARE(row.value(QStringLiteral("title")).toString(), QDir::cleanPath(chosen));
        } else {
            // A refused folder leaves the key missing altogether; not even an empty list is
            // written.
            QVERIFY(!saved().contains(kFolders));
        }
    }

    // Refusals stay until the next accepted folder; a cancelled chooser
    // changes nothing; the same folder twice is one entry; "Entfernen"
    // removes it; the list changes from the one stored at that moment.
    void extraFolderSequence()
    {
        const QString cache = m_tree.userPath(QStringLiteral("Library/Caches/Werkzeug/cache"));
        const QString other = m_tree.userPath(QStringLiteral("Library/Application Support/Werkzeug/Cache"));
        QVERIFY(QDir().mkpath(cache) && QDir().mkpath(other));
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        // Plays one whole visit to the chooser and returns once the add row is usable again, so
        // the checks after it see the result of this choice and not of the one before.
        const auto choose = [&](const std::optional<QString> &folder) {
            m_chooser.next = folder;
            page.trigger(kFolders);
            QTRY_VERIFY(rowFor(page, kFolders).value(QStringLiteral("enabled")).toBool());
        };
        choose(m_tree.home());
        QCOMPARE(refusalShown(page), QStringLiteral("Der Benutzerordner selbst kommt nicht in Frage."));
        // An empty answer stands for cancelling. The refusal of the home folder from the step
        // before must still be there, since nothing new was judged.
        choose(std::nullopt);
        QCOMPARE(refusalShown(page), QStringLiteral("Der Benutzerordner selbst kommt nicht in Frage."));
        QVERIFY(!saved().contains(kFolders));
        choose(cache);
        QCOMPARE(refusalShown(page), QString());
        // With the slash at the end it is the same folder after cleaning, so the list keeps its
        // single entry.
        choose(cache + QLatin1Char('/'));
        COMPARE_TYPED(saved().value(kFolders), QVariant(strings({cache})));
        // Added elsewhere meanwhile, then one more here: both stay.
        Defaults::shared().setValue(kFolders, strings({cache, QStringLiteral("/Users/elsewhere")}));
        choose(other);
        COMPARE_TYPED(saved().value(kFolders), QVariant(strings({cache, QStringLiteral("/Users/elsewhere"), other})));
        QTRY_COMPARE(rowsOfKind(page, QStringLiteral("folder")).size(), 3);
        // A folder outside the home is shown with its full path instead of "~". It also shows that
        // entries already stored are listed without being judged again.
        QCOMPARE(rowsOfKind(page, QStringLiteral("folder"))[1].toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("/Users/elsewhere"));
        // The same folder is stored twice here on purpose: one removal has to take out both
        // entries and leave only the other folder.
        Defaults::shared().setValue(kFolders, strings({cache, other, cache}));
        // The action carries the folder's full path after the colon, so the entry is found by its
        // path and not by its position in a list that may have changed meanwhile.
        page.trigger(QStringLiteral("removeFolder:") + cache);
        COMPARE_TYPED(saved().value(kFolders), QVariant(strings({other})));
        // The page's value goes with the tab; a new one starts without a refusal.
        choose(m_tree.home());
        QVERIFY(!refusalShown(page).isEmpty());
        page.setTabName(QStringLiteral("general"));
        page.setTabName(QStringLiteral("developer"));
        QCOMPARE(refusalShown(page), QString());
    }

    // Both log buttons wait for the log; "zeigen" selects it in the file
    // manager, "löschen" deletes it.
    void logButtons()
    {
        // Records what would be shown in the file manager instead of opening one. The guard is
        // declared after the recorder and so runs before the recorder is destroyed; the global
        // pointer does not outlive it.
        RecordingWorkspace workspace;
        Workspace::setCurrent(&workspace);
        auto restore = qScopeGuard([] { Workspace::setCurrent(nullptr); });
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        QVERIFY(!rowFor(page, QStringLiteral("devLog")).value(QStringLiteral("enabled")).toBool());
        // The action is called although its button is disabled; without a log it must not ask the
        // file manager for anything.
        page.trigger(QStringLiteral("showDevLog"));
        QVERIFY(workspace.revealed().isEmpty());

        // Logging is on by default and init() removed the stored switch, so this line creates the
        // file.
        DevLog::write(QStringLiteral("▶ Ports"));
        QVERIFY(QFileInfo(DevLog::file()).isFile());
        page.setSwitch(QStringLiteral("devDryRun"), true); // the page is drawn again
        QTRY_VERIFY(rowFor(page, QStringLiteral("devLog")).value(QStringLiteral("enabled")).toBool());
        page.trigger(QStringLiteral("showDevLog"));
        QCOMPARE(workspace.revealed(), QList<QStringList>{QStringList{DevLog::file()}});
        QVERIFY(QFileInfo(DevLog::file()).isFile()); // shown, not opened or moved
        // The row is checked right after this without waiting: deleting the log updates the page
        // at once, whereas a log written elsewhere shows only when the page is next drawn.
        page.trigger(QStringLiteral("clearDevLog"));
        QVERIFY(!QFileInfo(DevLog::file()).exists());
        QVERIFY(!rowFor(page, QStringLiteral("devLog")).value(QStringLiteral("enabled")).toBool());
        // The switch set above only to have the page drawn again must survive the deletion of the
        // log.
        COMPARE_TYPED(saved().value(QStringLiteral("devDryRun")), QVariant(true));
        page.setSwitch(QStringLiteral("devLogging"), false);
        COMPARE_TYPED(saved().value(QStringLiteral("devLogging")), QVariant(false));
    }

    // The sections in their order with the anchors the navigator may ask
    // for; the tiles' anchor belongs to a section not on this page yet.
    void sectionsAndAnchors()
    {
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        QStringList headers, anchors;
        for (const QVariant &s : page.sections()) {
            const QVariantMap section = s.toMap();
            headers << section.value(QStringLiteral("header")).toString();
            // The header's anchor is noted before those of the rows beneath it, so the collected
            // list follows the page from top to bottom.
            if (!section.value(QStringLiteral("headerAnchor")).toString().isEmpty())
                anchors << section.value(QStringLiteral("headerAnchor")).toString();
            for (const QVariant &r : section.value(QStringLiteral("rows")).toList())
                if (!r.toMap().value(QStringLiteral("anchor")).toString().isEmpty())
                    anchors << r.toMap().value(QStringLiteral("anchor")).toString();
        }
        // Only the first six headers and the last one are fixed, so a section may be added before
        // the last without breaking this check. The anchors below are compared as a whole list: a
        // new anchor anywhere has to be entered there.
        QCOMPARE(headers.mid(0, 6), (QStringList{QString(), "Bereiche beim Bereinigen", "KI-Werkzeuge", "Browser",
                                                 "Eigene Ordner", "Grenzen"}));
        QCOMPARE(headers.last(), QStringLiteral("Trockenlauf und Protokoll"));
        // The first section has no header text and is recognised by this mark instead.
        QVERIFY(page.sections().first().toMap().value(QStringLiteral("headerMark")).toBool());
        QCOMPARE(anchors, (QStringList{"bereich-developer", "bereich-browserCaches", "bereich-aiTools",
                                       "bereich-aiModels", "dev-aiTools", "dev-browsers", "dev-ordner",
                                       "dev-grenzen", "dev-protokoll"}));
        QCOMPARE(rowFor(page, QStringLiteral("category:developer")).value(QStringLiteral("symbolTone")).toString(),
                 QStringLiteral("dev"));
    }

    // Typing in the real window stores at each key, keeps the field and
    // its focus, and a switch pressed afterwards leaves the text as typed.
    void typingInTheWindow()
    {
        AppShell shell({});
        // The page is chosen before the window opens, so the window comes up on it.
        SettingsNavigator::shared().show(SettingsTab::developer);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QQuickItem *input = nullptr;
        // The window may still be building its items, so the search is repeated until the field
        // turns up. The extra parentheses mark the assignment inside the condition as intended.
        QTRY_VERIFY((input = findNamed(window->contentItem(), QStringLiteral("portsInput"))));
        QCOMPARE(input->property("text").toString(), QStringLiteral("3000, 5173, 8080, 8000"));
        // The window hands any start focus back to itself once it is in
        // front (two queued steps); the user clicks into the field after that.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        // The cursor has to stand at the end, or the keys would land inside the existing ports.
        QTest::keyClick(window, Qt::Key_End);
        for (char c : {',', ' ', '9'})
            QTest::keyClick(window, c);
        // Comma and space only separate, so the 9 starts a fifth port, and it is stored without
        // the field being left.
        COMPARE_TYPED(saved().value(kPorts), QVariant(integers({3000, 5173, 8080, 8000, 9})));
        // The 0 joins the 9 to make 90. The fifth entry is replaced and no sixth one is added, as
        // the list is read from the whole text after each key.
        QTest::keyClick(window, Qt::Key_0);
        QCoreApplication::processEvents();
        QVERIFY(input->hasActiveFocus());
        COMPARE_TYPED(saved().value(kPorts), QVariant(integers({3000, 5173, 8080, 8000, 90})));
        // Drawing the page again may create a new field, so the old pointer is not used any more;
        // the field is looked up again before its text is compared.
        Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        QTRY_VERIFY((input = findNamed(window->contentItem(), QStringLiteral("portsInput"))));
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("3000, 5173, 8080, 8000, 90"));
        window->close();
    }

    // Every look and density: the top, the folders with a refusal, the
    // limits and the end of the page.
    void render_data() { KitTestSupport::addLookRows(820, 820); }
    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        // The row's tag becomes part of the image names, so each look and density writes files of
        // its own.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        // Keeps animations from being caught half-way in the images. The guard switches motion
        // back on even if a check ends the test early.
        KitEnvironment::shared().setReduceMotion(true);
        auto motion = qScopeGuard([] { KitEnvironment::shared().setReduceMotion(false); });
        // Long names with umlauts and a deep path put the folder row's layout to the test.
        const QString project = m_tree.userPath(QStringLiteral("Library/Application Support/Ein sehr langer "
                                                               "Werkzeugname mit Umlauten äöü/und noch tiefer/Cache"));
        QVERIFY(QDir().mkpath(project));
        // Stored directly and so not judged by the page: the second folder lies outside the home
        // and would be refused if chosen, but here it gives a row with a full path.
        Defaults::shared().setValue(kFolders, strings({project, QStringLiteral("/Volumes/Extern/cache")}));
        Defaults::shared().setValue(kOff, strings({"ai.cursor", "browser.arc"}));
        DevLog::write(QStringLiteral("▶ Ports"));

        // Set up before the shell, so warnings from building the window are collected too.
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        // The shell brings a chooser of its own, so the scripted one has to be put back after the
        // shell is made; otherwise the trigger below would not get the test's answer.
        DeveloperActions::shared().setChooser(&m_chooser);
        SettingsNavigator::shared().show(SettingsTab::developer);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The home folder is always refused, which gives the refusal text that the images should
        // show.
        m_chooser.next = m_tree.home();
        auto *view = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(view);
        // The page's model, to refuse a folder as the user would.
        SettingsPageModel *model = window->findChild<SettingsPageModel *>();
        QVERIFY(model);
        // The add row exists only on this tab, so the tab has to be set before the trigger.
        QTRY_COMPARE(model->tabName(), QStringLiteral("developer"));
        model->trigger(kFolders);
        QTRY_VERIFY(!refusalShown(*model).isEmpty());
        // The refusal makes the page longer; the layout gets time to settle before the content
        // height is read below.
        QTest::qWait(100);

        // The furthest the view can scroll. With 2400 of content in a view of 800 this is 1600,
        // and the four places are 0, 560, 1120 and 1600.
        const qreal end = view->property("contentHeight").toReal() - view->height();
        const QList<std::pair<QString, qreal>> places{{"top", 0}, {"targets", end * 0.35}, {"folders", end * 0.7},
                                                      {"end", end}};
        for (const auto &[name, y] : places) {
            // A page shorter than the view would give a negative end; it is then shown from the
            // top each time.
            view->setProperty("contentY", std::max<qreal>(0, y));
            QTest::qWait(60);
            // The image is saved before the layout is judged, so there is a picture to look at
            // when the check fails.
            const QImage image = window->grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                                   .filePath(QStringLiteral("settings-developer-%1-%2.png").arg(name, suffix))));
            QStringList found = LayoutChecks::problems(window->contentItem());
            // Items cut off at the edge of the scrolled area are expected in the middle of a page,
            // so only these reports are dropped.
            found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView")); });
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        }
        window->close();
        // Checked after closing, so warnings that come up while the window closes count as well.
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    // One tree for all tests: folders and links made by one test are still there in the next.
    MacTree m_tree;
    // Owned here, while DeveloperActions keeps only a pointer to it; see cleanupTestCase().
    ScriptedChooser m_chooser;
    // Not owned; it is only kept to be handed back at the end.
    FolderChooser *m_previousChooser = nullptr;
};

} // namespace tst_settings_developer

QUORVEL_LAPTOP_TEST_MAIN(tst_settings_developer::TestSettingsDeveloper)
#include "tst_settings_developer.moc"
