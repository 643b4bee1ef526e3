// What a screen reader is told about the kit's controls: the 1/0 switch, the
// checkboxes and the segments read as what they are (check box, radio
// button) with their ticked state, whether accessibility was on before the
// window was made or came on later; the state stays the owner's; segments
// say which control they belong to; hidden parts (behind a hidden parent,
// in a card without rows, in a closed explanation) are not read as shown and
// hidden controls leave the tree; and every shown label has a name.
#include "KitPlugin.h"
#include "AccessibleTree.h"
#include "KitTestSupport.h"
#include "Kit.h"
#include "MacTree.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_accessiblekit {

// The root is a Window, which Drawn::make needs for its cast, and the object names are the keys by
// which the test rows find a control. The click and pick handlers write to powerClicks and chosen
// but leave isOn and selection alone, so a test can tell a key press that arrived from a state
// that changed. The control named hinted sets no Accessible.name, just a tooltip text, and its
// rows expect that text as the name.
constexpr const char *kControls = R"(
import QtQuick
import Quorvel.Kit
Window {
    width: 420; height: 520
    property int powerClicks: 0
    property var chosen: []
    Column {
        spacing: 4
        PowerSwitch { objectName: "powerOn"; isOn: true; Accessible.name: "Caches deaktivieren" }
        PowerSwitch { objectName: "powerOff"; Accessible.name: "Caches aktivieren"; onClicked: powerClicks++ }
        KitCheckBox { objectName: "box"; text: "Browser-Caches"; checked: true; Accessible.description: "Frisch starten" }
        SelectAllCheckbox { objectName: "none"; text: "Keiner"; states: [false, false] }
        SelectAllCheckbox { objectName: "some"; text: "Einige"; states: [false, true] }
        SelectAllCheckbox { objectName: "all"; text: "Alle"; states: [true, true] }
        SelectAllCheckbox { objectName: "counted"; text: "Alle auswählen"; totalCount: 3; selectedCount: 1 }
        PelkamSwitch {
            objectName: "sizes"
            Accessible.name: "Größe"
            options: [{ value: "klein", title: "Klein" }, { value: "groß", title: "Groß" }]
            selection: "groß"
            onPicked: value => chosen = chosen.concat([value])
        }
        PelkamSwitch {
            objectName: "hinted"
            Tooltip.text: "Nach Name oder Art ordnen"
            options: [{ value: 1, title: "Nach Name" }, { value: 2, title: "Nach Art" }]
            selection: 1
        }
    }
}
)";

// The test looks nodes up by these texts, so using one twice would make a lookup ambiguous. The
// first Item hides its children through the parent alone: none of them sets visible itself.
// emptyCard does have a row, but an invisible one, and its trailing button is expected to be gone
// from the tree as well. The alias lets the test open the accordion through a property of the
// window.
constexpr const char *kHidden = R"(
import QtQuick
import Quorvel.Kit
Window {
    width: 420; height: 700
    property alias accordion: accordion
    Column {
        width: 400
        spacing: 4
        Item {
            visible: false
            width: 100; height: 40
            Column {
                SecondaryButton { text: "Versteckt" }
                PowerSwitch { Accessible.name: "Versteckt schalten" }
                KitCheckBox { text: "Versteckter Kasten" }
                SelectAllCheckbox { text: "Versteckt alle"; states: [true] }
                KitText { text: "Versteckter Text" }
                SectionHeader { text: "Versteckte Überschrift" }
                HintBox { text: "Versteckter Hinweis" }
                Badge { text: "neu" }
                PelkamSwitch { Accessible.name: "Versteckte Wahl"; options: [{ value: 1, title: "Eins" }] }
            }
        }
        CardSection {
            objectName: "emptyCard"
            width: 400
            title: "Leere Karte"
            footer: "Erklärung einer Karte ohne Zeilen."
            trailing: SecondaryButton { text: "Am Kopf" }
            CardRow { visible: false; KitText { text: "Verborgene Zeile" } }
        }
        CardSection {
            width: 400
            title: "Volle Karte"
            footer: "Erklärung einer Karte mit Zeilen."
            CardRow { KitText { text: "Sichtbare Zeile" } }
        }
        KitText { text: "" }
        SectionHeader { text: "" }
        SectionText { width: 400; text: "Ein erklärender Absatz." }
        SectionText { width: 400; text: "" }
        InfoAccordion { id: accordion; width: 400; title: "Mehr dazu"; text: "Die lange Erklärung." }
    }
}
)";

} // namespace tst_accessiblekit

using namespace tst_accessiblekit;
using AccessibleTree::Node;

// Each row draws its page anew in a local Drawn, so focus, key presses and changed properties of
// one row cannot reach the next; the MacTree is what the rows share.
class TestAccessibleKit : public QObject
{
    Q_OBJECT

    // A window of `page`, with accessibility switched on before it is made
    // or after it is shown: a screen reader that starts later finds the
    // items made already.
    struct Drawn
    {
        // Declared before the window because members are destroyed in reverse order: the QML
        // objects must be gone before the engine that runs them.
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window;
        // Must succeed before item(), nodes() or node() is called, since they use the window
        // without a null check. It returns false when the QML fails to load or the window is not
        // exposed in time, so callers wrap it in QVERIFY.
        bool make(const char *page, bool activeBefore)
        {
            // Starts from off whatever state was left behind; otherwise a row with activeBefore
            // false could create its items with accessibility already on and test the wrong case.
            QAccessible::setActive(false);
            if (activeBefore)
                QAccessible::setActive(true);
            QQmlComponent component(&engine);
            component.setData(page, QUrl());
            window.reset(qobject_cast<QQuickWindow *>(component.create()));
            if (!window) {
                qWarning("%s", qPrintable(component.errorString()));
                return false;
            }
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                return false;
            // With activeBefore false this is the moment the late screen reader arrives: the items
            // exist and the window is exposed. With activeBefore true it merely repeats the
            // earlier call.
            QAccessible::setActive(true);
            return true;
        }
        // Runs even when a failed QVERIFY leaves the test early, because the Drawn is a local
        // variable. The window goes while accessibility is still on, and only then is it switched
        // off for the next row.
        ~Drawn()
        {
            window.reset();
            QAccessible::setActive(false);
        }
        QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }
        // The tree is walked again on each call, which is how the tests read a state after
        // changing it.
        QList<Node> nodes() const { return AccessibleTree::walk(window.get()); }
        // The node of the control named `control`, or of its part whose
        // accessible name is `part`.
        std::optional<Node> node(const QString &control, const QString &part = {}) const
        {
            // Without a part the match is by item identity, so the control's accessible name does
            // not matter. With a part the search is narrowed to the nodes below the control and
            // goes by name, for example "sizes" with "Klein" gives that segment. The first match
            // wins; an unknown control or an unmatched part gives nullopt.
            const QList<Node> all = nodes();
            QQuickItem *root = item(control);
            if (!root)
                return std::nullopt;
            for (const Node &n : part.isEmpty() ? all : AccessibleTree::below(all, root))
                if (part.isEmpty() ? n.item() == root : n.name == part)
                    return n;
            return std::nullopt;
        }
    };

    // Puts the three state flags into one word that a row can hold and a failed comparison can
    // print. The order of the questions matters: a node that is not checkable says so whatever its
    // other flags are, and one flagged both mixed and checked counts as mixed.
    static QString ticked(const Node &n)
    {
        if (!n.state.checkable)
            return QStringLiteral("not checkable");
        return n.state.checkStateMixed ? QStringLiteral("mixed")
             : n.state.checked         ? QStringLiteral("checked")
                                       : QStringLiteral("unchecked");
    }

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }

    void controlsReadAsWhatTheyAre_data()
    {
        // The columns are read back by name in the test, and each row must stream its values in
        // this order. An empty part means the control itself. Twelve rows run under both values of
        // activeBefore, which makes 24.
        QTest::addColumn<bool>("activeBefore");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Kept as int because the role column is int, and QTest insists that a streamed value has
        // exactly the column's type; a bare QAccessible::Role would not match.
        const int checkBox = QAccessible::CheckBox, radio = QAccessible::RadioButton, group = QAccessible::Grouping;
        for (bool before : {false, true}) {
            const QString when = before ? QStringLiteral("on before, ") : QStringLiteral("on after, ");
            // Opens a row and fills its first column, so the lines below go on with the control's
            // name. The prefix keeps the two passes apart: "check box" becomes "on after, check
            // box" in the first and "on before, check box" in the second.
            auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(when + QLatin1String(tag))) << before; };
            row("power switch on") << "powerOn" << "" << checkBox << "checked" << "Caches deaktivieren" << "an";
            row("power switch off") << "powerOff" << "" << checkBox << "unchecked" << "Caches aktivieren" << "aus";
            row("check box") << "box" << "" << checkBox << "checked" << "Browser-Caches" << "Frisch starten";
            row("select all, none ticked") << "none" << "" << checkBox << "unchecked" << "Keiner" << "";
            row("select all, some ticked") << "some" << "" << checkBox << "mixed" << "Einige" << "";
            row("select all, all ticked") << "all" << "" << checkBox << "checked" << "Alle" << "";
            // This box is given counts instead of a list of states: 1 of 3 selected lies between
            // none and all, hence mixed.
            row("select all, counted") << "counted" << "" << checkBox << "mixed" << "Alle auswählen" << "";
            row("segmented control") << "sizes" << "" << group << "not checkable" << "Größe" << "";
            // A segment's description is expected to be the name of its group, so that "Groß" is
            // heard as belonging to "Größe".
            row("selected segment") << "sizes" << "Groß" << radio << "checked" << "Groß" << "Größe";
            row("other segment") << "sizes" << "Klein" << radio << "unchecked" << "Klein" << "Größe";
            row("segmented control named by its tooltip")
                << "hinted" << "" << group << "not checkable" << "Nach Name oder Art ordnen" << "";
            row("segment of a control named by its tooltip")
                << "hinted" << "Nach Art" << radio << "unchecked" << "Nach Art" << "Nach Name oder Art ordnen";
        }
    }
    void controlsReadAsWhatTheyAre()
    {
        QFETCH(bool, activeBefore);
        QFETCH(QString, control);
        QFETCH(QString, part);
        QFETCH(int, role);
        QFETCH(QString, state);
        QFETCH(QString, name);
        QFETCH(QString, description);
        Drawn d;
        QVERIFY(d.make(kControls, activeBefore));
        const std::optional<Node> n = d.node(control, part);
        // A missing node fails here with the whole tree in the message, before the optional is
        // dereferenced below.
        QVERIFY2(n, qPrintable(AccessibleTree::dump(d.nodes())));
        // The roles are compared by name so that a failure shows words instead of two numbers.
        QCOMPARE(AccessibleTree::roleName(n->role), AccessibleTree::roleName(QAccessible::Role(role)));
        QCOMPARE(ticked(*n), state);
        QCOMPARE(n->name, name);
        QCOMPARE(n->description, description);
        QVERIFY(n->showing());
    }

    // The ticked state is the owner's: a switch or segment whose owner
    // ignores the key press keeps reading as it did; one whose owner
    // changes its state reads the new one.
    void stateStaysTheOwners()
    {
        Drawn d;
        QVERIFY(d.make(kControls, false));
        QQuickItem *power = d.item(QStringLiteral("powerOff"));
        // QTest sends the key to the window, which hands it to the item with active focus; without
        // this line the switch would not get the space.
        power->forceActiveFocus();
        QTest::keyClick(d.window.get(), Qt::Key_Space);
        // Proves that the key reached the switch. Without it, the unchanged state on the next line
        // could just as well come from a lost key press.
        QCOMPARE(d.window->property("powerClicks").toInt(), 1);
        QCOMPARE(ticked(*d.node(QStringLiteral("powerOff"))), QStringLiteral("unchecked"));
        // From here the test plays the owner and changes the state itself; the node must follow,
        // in its description too.
        power->setProperty("isOn", true);
        QCOMPARE(ticked(*d.node(QStringLiteral("powerOff"))), QStringLiteral("checked"));
        QCOMPARE(d.node(QStringLiteral("powerOff"))->description, QStringLiteral("an"));

        // The page gives this box no handler for the press, so its states stay [false, true] and
        // it must go on reading as mixed until the test sets both to true.
        QQuickItem *some = d.item(QStringLiteral("some"));
        some->forceActiveFocus();
        QTest::keyClick(d.window.get(), Qt::Key_Space);
        QCOMPARE(ticked(*d.node(QStringLiteral("some"))), QStringLiteral("mixed"));
        some->setProperty("states", QVariantList{true, true});
        QCOMPARE(ticked(*d.node(QStringLiteral("some"))), QStringLiteral("checked"));

        std::optional<Node> small = d.node(QStringLiteral("sizes"), QStringLiteral("Klein"));
        QVERIFY(small);
        small->item()->forceActiveFocus();
        QTest::keyClick(d.window.get(), Qt::Key_Space);
        // Exactly one entry: the pick was reported once, while selection still holds "groß", as
        // the two ticked states below confirm.
        QCOMPARE(d.window->property("chosen").toStringList(), QStringList{QStringLiteral("klein")});
        QCOMPARE(ticked(*d.node(QStringLiteral("sizes"), QStringLiteral("Klein"))), QStringLiteral("unchecked"));
        QCOMPARE(ticked(*d.node(QStringLiteral("sizes"), QStringLiteral("Groß"))), QStringLiteral("checked"));
        // One write to selection has to flip both segments, so each is read again.
        d.item(QStringLiteral("sizes"))->setProperty("selection", QStringLiteral("klein"));
        QCOMPARE(ticked(*d.node(QStringLiteral("sizes"), QStringLiteral("Klein"))), QStringLiteral("checked"));
        QCOMPARE(ticked(*d.node(QStringLiteral("sizes"), QStringLiteral("Groß"))), QStringLiteral("unchecked"));
    }

    // Nothing hidden is reported as showing, no hidden control stays in the
    // tree, and every shown label has a name; an opened explanation is read.
    void hiddenPartsLeaveTheTree_data()
    {
        QTest::addColumn<bool>("activeBefore");
        QTest::newRow("on before") << true;
        QTest::newRow("on after") << false;
    }
    void hiddenPartsLeaveTheTree()
    {
        QFETCH(bool, activeBefore);
        Drawn d;
        QVERIFY(d.make(kHidden, activeBefore));
        QList<Node> nodes = d.nodes();
        // Both lists of faults are joined so that one failure message names everything found.
        QStringList faults = AccessibleTree::hiddenButReported(nodes) + AccessibleTree::unnamed(nodes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n') + u'\n' + AccessibleTree::dump(nodes)));
        // value(0) copes with an empty list by giving a default-constructed Node, where first()
        // would not be allowed.
        QVERIFY(AccessibleTree::named(nodes, QStringLiteral("Volle Karte")).value(0).showing());
        QVERIFY(AccessibleTree::named(nodes, QStringLiteral("Erklärung einer Karte mit Zeilen.")).value(0).showing());
        QVERIFY(AccessibleTree::named(nodes, QStringLiteral("Ein erklärender Absatz.")).value(0).showing());
        // Hidden controls leave the tree; a hidden label stays, reported
        // hidden, so that its showing is told when it comes.
        for (const char *control : {"Versteckt", "Versteckt schalten", "Versteckter Kasten", "Versteckt alle", "Eins", "Am Kopf"})
            QVERIFY2(AccessibleTree::named(nodes, QString::fromUtf8(control)).isEmpty(), control);
        // The size is compared first because a failed QCOMPARE leaves the function, which guards
        // first() on the next line.
        QCOMPARE(AccessibleTree::named(nodes, QStringLiteral("Versteckter Text")).size(), 1);
        QVERIFY(!AccessibleTree::named(nodes, QStringLiteral("Versteckter Text")).first().showing());
        const auto explanation = [&] { return AccessibleTree::named(d.nodes(), QStringLiteral("Die lange Erklärung.")); };
        // Either outcome is fine while the accordion is closed: no node at all, or one that is not
        // showing. The empty check comes first so that first() is not called on an empty list.
        QVERIFY(explanation().isEmpty() || !explanation().first().showing());

        auto *accordion = d.window->property("accordion").value<QQuickItem *>();
        accordion->setProperty("isOpen", true);
        // Polls with the event loop running, since the change need not be complete when
        // setProperty returns. The lambda walks the tree again at each try, so it sees the new
        // state once it is there.
        QTRY_VERIFY(!explanation().isEmpty() && explanation().first().showing());
        accordion->setProperty("isOpen", false);
        QTRY_VERIFY(explanation().isEmpty() || !explanation().first().showing());
        // Fetched again because the earlier list dates from before the accordion was opened; this
        // checks that opening and closing left no faults behind.
        nodes = d.nodes();
        faults = AccessibleTree::hiddenButReported(nodes) + AccessibleTree::unnamed(nodes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

private:
    MacTree m_tree;
};

QTEST_MAIN(TestAccessibleKit)
#include "tst_accessiblekit.moc"
