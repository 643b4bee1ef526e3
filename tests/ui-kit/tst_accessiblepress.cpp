// A press (or toggle) by assistive technology does what a click does on
// every control of the kit: the same signals, in the same order, and nothing
// while the control is disabled; and the kit's texts are read. A screen reader's press arrives through the
// control's accessibility interface, not as a mouse event.
#include "KitPlugin.h"
#include "Kit.h"
#include "MacTree.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_accessiblepress {

// Each control logs its signals into the root's `log`.
constexpr const char *kPage = R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
Column {
    property var log: []
    function note(what) { log = log.concat([what]) }
    width: 400
    ProminentButton { objectName: "prominent"; text: "Bereinigen"; onClicked: note("clicked") }
    ProminentButton { objectName: "prominentOff"; text: "Aus"; enabled: false; onClicked: note("clicked") }
    SecondaryButton { objectName: "secondary"; text: "Abbrechen"; onClicked: note("clicked") }
    SecondaryButton { objectName: "secondaryOff"; text: "Aus"; enabled: false; onClicked: note("clicked") }
    KitCheckBox {
        objectName: "checkBox"; text: "Ünï"
        onToggled: note("toggled " + checked)
        onClicked: note("clicked " + checked)
    }
    KitCheckBox { objectName: "checkBoxOff"; text: "Aus"; enabled: false; onToggled: note("toggled") }
    // A box whose model keeps the tick: only the click reaches the model.
    KitCheckBox {
        objectName: "modelBox"; text: "Modell"
        property bool ticked: false
        checked: ticked
        nextCheckState: function() { return checkState }
        onToggled: note("toggled")
        onClicked: { note("clicked " + checked); ticked = !ticked }
    }
    SelectAllCheckbox { objectName: "selectAll"; text: "Alle"; states: [false, true]; onSetAll: value => note("setAll " + value) }
    SelectAllCheckbox { objectName: "selectNone"; text: "Leer"; onSetAll: value => note("setAll " + value) }
    PowerSwitch { objectName: "power"; onClicked: note("clicked") }
    SwitchSegment { objectName: "segment"; text: "Kompakt"; onClicked: note("clicked") }
    MailLink { objectName: "mail"; onClicked: note("clicked") }
    InfoAccordion { objectName: "accordion"; title: "Mehr"; onIsOpenChanged: note("open " + isOpen) }
    MavrixPill { objectName: "pill"; opensMavrix: true; onClicked: note("clicked") }
    KitText { objectName: "text"; text: "Vorschaubilder werden neu erzeugt" }
    KitText { objectName: "alert"; text: "Ausgewählte Einträge bereinigen?"; Accessible.role: Accessible.AlertMessage }
    Menu {
        id: menu
        KitMenuItem { objectName: "menuItem"; text: "Öffnen"; onTriggered: note("triggered") }
    }
}
)";

} // namespace tst_accessiblepress

// The rows share one page, built once in initTestCase, so each row has to put back what its press
// changed. Were the check box left ticked by the press row, the toggle row after it would log
// "toggled false" and fail.
class TestAccessiblePress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_tree.activate();
        QuorvelLook::apply();
        // As when a screen reader runs: controls build their accessible side.
        QAccessible::setActive(true);
        // The component is a member and is still there when the check below reads its error text.
        m_component = std::make_unique<QQmlComponent>(&m_engine);
        m_component->setData(tst_accessiblepress::kPage, QUrl());
        m_root.reset(qobject_cast<QQuickItem *>(m_component->create()));
        QVERIFY2(m_root, qPrintable(m_component->errorString()));
        m_window.resize(400, 600);
        // The page's root is a Column, not a window, so it needs a visual parent to be shown. This
        // sets just the visual parent; m_root goes on owning the item.
        m_root->setParentItem(m_window.contentItem());
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void cleanupTestCase()
    {
        // Deletes the page while accessibility is still on and the window and engine still exist.
        m_root.reset();
        QAccessible::setActive(false);
    }

    void pressDoesWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        // Holds the whole log a press should leave, so a missing, extra or reordered signal fails
        // the row. An empty list means the press must do nothing.
        QTest::addColumn<QStringList>("expected");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QStringList clicked{QStringLiteral("clicked")};
        QTest::newRow("prominent") << "prominent" << press << clicked;
        QTest::newRow("prominent disabled") << "prominentOff" << press << QStringList();
        QTest::newRow("secondary") << "secondary" << press << clicked;
        QTest::newRow("secondary disabled") << "secondaryOff" << press << QStringList();
        // The box starts unticked; its tick changes before either handler runs, so both log true.
        QTest::newRow("check box press")
            << "checkBox" << press << QStringList{QStringLiteral("toggled true"), QStringLiteral("clicked true")};
        QTest::newRow("check box toggle")
            << "checkBox" << toggle << QStringList{QStringLiteral("toggled true"), QStringLiteral("clicked true")};
        // nextCheckState gives back the current state, so the press changes no tick and toggled
        // stays silent. The click handler logs "clicked false" first and flips ticked afterwards.
        QTest::newRow("check box kept by a model")
            << "modelBox" << press << QStringList{QStringLiteral("clicked false")};
        QTest::newRow("check box disabled") << "checkBoxOff" << toggle << QStringList();
        // One of the two states is ticked, and a press on such a partly ticked box asks for all.
        // The handler merely logs the request, so the states stay as they are and the toggle row
        // expects the same answer.
        QTest::newRow("select all") << "selectAll" << press << QStringList{QStringLiteral("setAll true")};
        QTest::newRow("select all toggle") << "selectAll" << toggle << QStringList{QStringLiteral("setAll true")};
        // This box has no states set, so there is nothing to select and no setAll is expected.
        QTest::newRow("select all without entries") << "selectNone" << press << QStringList();
        QTest::newRow("power switch") << "power" << toggle << clicked;
        QTest::newRow("segment") << "segment" << press << clicked;
        QTest::newRow("mail link") << "mail" << press << clicked;
        QTest::newRow("accordion") << "accordion" << press << QStringList{QStringLiteral("open true")};
        QTest::newRow("pill") << "pill" << press << clicked;
        QTest::newRow("menu item") << "menuItem" << press << QStringList{QStringLiteral("triggered")};
    }

    void pressDoesWhatAClickDoes()
    {
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        // Clears what earlier rows logged, including signals caused by their clean-up at the end
        // of this function.
        m_root->setProperty("log", QVariantList());
        auto *item = m_root->findChild<QQuickItem *>(control);
        QVERIFY(item);
        // The accordion's header is the control; the accordion holds it.
        if (control == QLatin1String("accordion"))
            item = item->findChild<QQuickItem *>(QStringLiteral("accordionHeader"));
        QVERIFY(item);
        // The interface belongs to Qt's accessibility cache, so the test must not delete it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        QVERIFY(accessible);
        QAccessibleActionInterface *actions = accessible->actionInterface();
        QVERIFY(actions);
        // Whether a disabled control still offers the action is left open; the action is sent to
        // it all the same, and the log must stay empty.
        if (!expected.isEmpty())
            QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(QLatin1Char(','))));
        actions->doAction(action);
        // Compared before the clean-up below, because closing the accordion logs "open false" too.
        QCOMPARE(m_root->property("log").toStringList(), expected);
        if (control == QLatin1String("modelBox")) {
            QVERIFY(item->property("checked").toBool()); // the model's tick, through the binding
            // Taking the tick back in the model must untick the box as well, which shows that the
            // press did not break the binding of checked. It also resets the box.
            item->setProperty("ticked", false);
            QVERIFY(!item->property("checked").toBool());
        }
        if (control == QLatin1String("checkBox")) {
            QVERIFY(item->property("checked").toBool());
            item->setProperty("checked", false);
        }
        // item points to the header by now, so the accordion itself is looked up again to close
        // it. If it stayed open, a later press would close it instead.
        if (control == QLatin1String("accordion"))
            m_root->findChild<QQuickItem *>(control)->setProperty("isOpen", false);
    }

    // What the page says, a screen reader reads: a text of the kit is a
    // named static text; an owner's role keeps the name.
    void textsAreRead()
    {
        auto *text = m_root->findChild<QQuickItem *>(QStringLiteral("text"));
        // A text that is not found gives a null interface and so fails at the check below.
        QAccessibleInterface *accessible = text ? QAccessible::queryAccessibleInterface(text) : nullptr;
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Vorschaubilder werden neu erzeugt"));
        auto *alert = m_root->findChild<QQuickItem *>(QStringLiteral("alert"));
        accessible = alert ? QAccessible::queryAccessibleInterface(alert) : nullptr;
        QVERIFY(accessible);
        // The page sets just the role on this text, so the name still has to come from the text
        // itself.
        QCOMPARE(accessible->role(), QAccessible::AlertMessage);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Ausgewählte Einträge bereinigen?"));
    }

private:
    MacTree m_tree;
    // Declared ahead of the component, window and page, so it is destroyed after them.
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};

// The macro creates the application object before the test object, which the QQuickWindow member
// relies on.
QTEST_MAIN(TestAccessiblePress)
#include "tst_accessiblepress.moc"
