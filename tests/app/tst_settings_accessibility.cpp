// What a screen reader is told about the settings window, walked through
// its accessibility tree as the app draws it: on every page each control and
// label has a name, no two controls read alike, nothing hidden is read as
// shown and no hidden control stays in the tree; the design page's segmented
// control reads as radio buttons that name their control; the developer
// page's tile list and shortcut recorders name the tile each button belongs
// to.
#include "ui-kit/AccessibleTree.h"
#include "ui-kit/KitTestSupport.h"
#include "AppShell.h"
#include "Defaults.h"
#include "DevHotkeys.h"
#include "DevProfilesSettings.h"
#include "GlobalHotkeys.h"
#include "Kit.h"
#include "MacTree.h"
#include "SettingsNavigator.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_settings_accessibility {

using AccessibleTree::Node;

QQuickItem *shownNamed(QQuickItem *root, const QString &name)
{
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = shownNamed(child, name))
            return found;
    return nullptr;
}

// Role, name, description and ticked state of a node, as a listener hears
// it. (Qt 6.4 reports no disabled state for Qt Quick items.)
QString heard(const Node &n)
{
    QString out = AccessibleTree::roleName(n.role) + QStringLiteral(" \"") + n.name + u'"';
    if (!n.description.isEmpty())
        out += QStringLiteral(" (") + n.description + u')';
    if (n.state.checkable)
        out += n.state.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
    return out;
}

// Every fault a tester finds in the tree of `nodes`.
QStringList faults(const QList<Node> &nodes)
{
    return AccessibleTree::hiddenButReported(nodes) + AccessibleTree::unnamed(nodes) + AccessibleTree::alike(nodes);
}

} // namespace tst_settings_accessibility

using namespace tst_settings_accessibility;

class TestSettingsAccessibility : public QObject
{
    Q_OBJECT

    // The settings window of a shell, opened at `tab` as a user opens it.
    struct Opened
    {
        AppShell shell{{}};
        QQuickWindow *window = nullptr;
        bool open(SettingsTab tab)
        {
            SettingsNavigator::shared().show(tab);
            shell.openSettings();
            window = shell.settingsWindow();
            return window && QTest::qWaitForWindowExposed(window);
        }
        QList<Node> nodes() const { return AccessibleTree::walk(window); }
    };

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        // As when a screen reader runs.
        QAccessible::setActive(true);
    }
    void cleanupTestCase()
    {
        QAccessible::setActive(false);
        GlobalHotkeys::setCurrent(nullptr);
    }

    void everyPageReadsRight_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        for (SettingsTab tab : SettingsTabs::all())
            QTest::newRow(qPrintable(SettingsTabs::rawValue(tab))) << tab;
    }
    void everyPageReadsRight()
    {
        QFETCH(SettingsTab, tab);
        Opened s;
        QVERIFY(s.open(tab));
        // The page's rows come after the window's first frames.
        QTRY_VERIFY(AccessibleTree::withRole(s.nodes(), QAccessible::Heading).size() > 1);
        QTest::qWait(100);
        const QList<Node> nodes = s.nodes();
        const QStringList found = faults(nodes);
        if (!found.isEmpty() || qEnvironmentVariableIsSet("DUMPTREE"))
            qInfo().noquote() << AccessibleTree::dump(nodes);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // "Darstellung" is a group of three radio buttons, each named by its
    // choice and described by the control's name; a click moves the tick.
    void designPageSegments()
    {
        Defaults::shared().remove(QStringLiteral("appearance"));
        auto forget = qScopeGuard([] { Defaults::shared().remove(QStringLiteral("appearance")); });
        Opened s;
        QVERIFY(s.open(SettingsTab::design));
        const auto segments = [&] {
            QStringList out;
            const QList<Node> nodes = s.nodes();
            for (const Node &group : AccessibleTree::named(nodes, QStringLiteral("Darstellung")))
                if (group.role == QAccessible::Grouping)
                    for (const Node &n : AccessibleTree::below(nodes, group.item()))
                        if (n.item() != group.item())
                            out << heard(n);
            return out;
        };
        QTRY_COMPARE(segments(), (QStringList{"RadioButton \"Automatisch\" (Darstellung) checked",
                                              "RadioButton \"Hell\" (Darstellung) unchecked",
                                              "RadioButton \"Dunkel\" (Darstellung) unchecked"}));
        const QList<Node> dark = AccessibleTree::named(s.nodes(), QStringLiteral("Dunkel"));
        QCOMPARE(dark.size(), 1);
        QQuickItem *item = dark.first().item();
        QTest::mouseClick(s.window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QTRY_COMPARE(segments(), (QStringList{"RadioButton \"Automatisch\" (Darstellung) unchecked",
                                              "RadioButton \"Hell\" (Darstellung) unchecked",
                                              "RadioButton \"Dunkel\" (Darstellung) checked"}));
    }

    // Each button of the tile list and each shortcut recorder names its
    // tile; the recorder tells the shortcut it holds, or that it waits for
    // the keys.
    void developerTilesAndShortcuts()
    {
        RecordingHotkeys keys;
        GlobalHotkeys::setCurrent(&keys);
        const QString ports = QStringLiteral("tool:ports");
        DevHotkeys::shared().set(DevHotkeys::Shortcut{0x04, GlobalHotkeys::controlKey | GlobalHotkeys::optionKey, "⌃⌥H"},
                                 ports);
        auto forget = qScopeGuard([&] {
            DevHotkeys::shared().set(std::nullopt, ports);
            GlobalHotkeys::setCurrent(nullptr);
        });
        Opened s;
        QVERIFY(s.open(SettingsTab::developer));
        QQuickItem *sections = nullptr;
        QTRY_VERIFY((sections = shownNamed(s.window->contentItem(), QStringLiteral("devProfilesSections"))));
        auto *page = sections->findChild<DevProfilesSettings *>();
        QVERIFY(page);
        QStringList titles, expected;
        QString portsTitle;
        for (const QVariant &v : page->tiles()) {
            const QVariantMap tile = v.toMap();
            titles << tile.value(QStringLiteral("title")).toString();
            if (tile.value(QStringLiteral("id")).toString() == ports)
                portsTitle = titles.last();
        }
        QVERIFY2(titles.size() > 2 && !portsTitle.isEmpty(), qPrintable(titles.join(u',')));
        for (const QString &t : titles)
            expected << QStringLiteral("PushButton \"„%1“ nach oben\"").arg(t)
                     << QStringLiteral("PushButton \"„%1“ nach unten\"").arg(t)
                     << QStringLiteral("PushButton \"„%1“ entfernen\"").arg(t);
        for (const QString &t : titles)
            expected << (t == portsTitle ? QStringLiteral("PushButton \"Tastenkürzel für „%1“ ändern\" (⌃⌥H)").arg(t)
                                         : QStringLiteral("PushButton \"Tastenkürzel für „%1“ ändern\"").arg(t))
                     << QStringLiteral("PushButton \"Tastenkürzel für „%1“ entfernen\"").arg(t);
        // The buttons of the tile and shortcut rows, in the order they are read.
        const auto heardButtons = [&] {
            QStringList out;
            for (const Node &n : AccessibleTree::below(s.nodes(), sections)) {
                bool inRow = false;
                for (QQuickItem *i = n.item(); i && !inRow; i = i->parentItem())
                    inRow = i->objectName() == QLatin1String("devTileRow") || i->objectName() == QLatin1String("devShortcutRow");
                if (inRow && n.role == QAccessible::Button)
                    out << heard(n);
            }
            return out;
        };
        QTRY_COMPARE(heardButtons(), expected);
        // A tile to add is named with what its button does.
        for (const QVariant &v : page->addable()) {
            const QString add = QStringLiteral("„%1“ hinzufügen").arg(v.toMap().value(QStringLiteral("title")).toString());
            QCOMPARE(AccessibleTree::withRole(AccessibleTree::named(s.nodes(), add), QAccessible::Button).size(), 1);
        }

        page->startRecording(ports);
        const QString recording =
            QStringLiteral("PushButton \"Aufnahme des Tastenkürzels für „%1“ abbrechen\" (Taste drücken …)").arg(portsTitle);
        QTRY_VERIFY2(heardButtons().contains(recording), qPrintable(heardButtons().join(u'\n')));
        page->stopRecording();
        QTRY_COMPARE(heardButtons(), expected);
        const QList<Node> nodes = s.nodes();
        const QStringList found = faults(AccessibleTree::below(nodes, sections));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

private:
    MacTree m_tree;
};

QTEST_MAIN(TestSettingsAccessibility)
#include "tst_settings_accessibility.moc"
