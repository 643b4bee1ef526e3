// What a screen reader is told about the cleanup screen's categories, walked
// through the accessibility tree of the drawn screen: each section's
// select-all box is a check box named for its category's findings, ticked,
// mixed or empty as they are; each 1/0 switch is a check box named by the
// category it switches, ticked while it is on (what a click does is its
// tooltip, not its name); a switch flipped by assistive technology
// reads its new state in its new place; each "Im Finder zeigen" names its
// item; nothing hidden on the screen is read as shown, no hidden control
// stays in the tree, and nothing of a scan before a clean is left in it.
#include "CleanupViewWindow.h"
#include "cleanup/CleanupCenterTestSupport.h"
#include "ui-kit/AccessibleTree.h"
#include "ui-kit/KitTestSupport.h"
#include "CleanupViewModel.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "Preferences.h"
#include "Theme.h"
#include "Workspace.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_cleanup_accessibility {

using AccessibleTree::Node;

QString heard(const Node &n)
{
    QString out = AccessibleTree::roleName(n.role) + QStringLiteral(" \"") + n.name + u'"';
    if (!n.description.isEmpty())
        out += QStringLiteral(" (") + n.description + u')';
    if (n.state.checkable)
        out += n.state.checkStateMixed ? QStringLiteral(" mixed")
             : n.state.checked         ? QStringLiteral(" checked")
                                       : QStringLiteral(" unchecked");
    return out;
}

} // namespace tst_cleanup_accessibility

using namespace tst_cleanup_accessibility;

class TestCleanupAccessibility : public QObject
{
    Q_OBJECT

    // Caches with one of two findings chosen (mixed), the Trash with its one
    // chosen, installers with theirs not chosen, Xcode data only to look at;
    // the other categories switched off.
    struct Fixture : CleanupViewWindow
    {
        Fixture()
        {
            enable({C::caches, C::trash, C::installers, C::developer});
            work.set(C::caches, {finding(C::caches, QStringLiteral("Safari"), 120000000),
                                 finding(C::caches, QStringLiteral("Mail"), 880000, Status::safe(), false)});
            work.set(C::trash, {finding(C::trash, QStringLiteral("Alte Fotos"), 4000000)});
            work.set(C::installers, {finding(C::installers, QStringLiteral("Firefox 128.dmg"), 130000000,
                                             Status::likely(), false)});
            work.set(C::developer, {finding(C::developer, QStringLiteral("iOS 17.2 Simulator"), 0,
                                            Status::infoOnly(QStringLiteral("wird von Xcode verwaltet")), false)});
            startCenter();
        }
        bool show()
        {
            return open("qrc:/cleanup-accessibility-test.qml", 900, 1400)
                && QTest::qWaitFor([this] { return !center->isScanning() && !center->isCleaning() && center->lastScan(); },
                                   20000);
        }
        QList<Node> nodes() const { return AccessibleTree::walk(window.get()); }
        // What the listener hears of the controls and rows named `name` (a
        // section's heading and a row's title have its switch's name too; a
        // label reported hidden is not read).
        QString heardOf(const QString &name) const
        {
            QStringList out;
            for (const Node &n : AccessibleTree::named(nodes(), name))
                if (n.role != QAccessible::Heading && n.role != QAccessible::StaticText && !n.state.invisible)
                    out << heard(n);
            return out.join(QStringLiteral(" | "));
        }
    };

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QuorvelLook::apply();
        QAccessible::setActive(true);
    }
    void cleanupTestCase()
    {
        QAccessible::setActive(false);
        QLocale::setDefault(QLocale::c());
    }

    // One screen, one table: what each category control is heard as.
    void categoriesReadAsCheckBoxes()
    {
        const QString box = QStringLiteral("Alle auswählbaren Einträge in diesem Bereich an- oder abwählen");
        const QList<std::pair<QString, QString>> cases{
            // section boxes: some, all, none of the findings chosen; nothing to choose
            {"Alle Einträge in „Caches“", QStringLiteral("CheckBox \"Alle Einträge in „Caches“\" (%1) mixed").arg(box)},
            {"Alle Einträge in „Papierkorb“", QStringLiteral("CheckBox \"Alle Einträge in „Papierkorb“\" (%1) checked").arg(box)},
            {"Alle Einträge in „Installationsdateien“",
             QStringLiteral("CheckBox \"Alle Einträge in „Installationsdateien“\" (%1) unchecked").arg(box)},
            {"Alle Einträge in „Entwickler-Daten (Xcode)“",
             QStringLiteral("CheckBox \"Alle Einträge in „Entwickler-Daten (Xcode)“\" (%1) unchecked").arg(box)},
            // the switches of active sections, everyday and developer: on
            {"Caches", "CheckBox \"Caches\" (an) checked"},
            {"Entwickler-Daten (Xcode)", "CheckBox \"Entwickler-Daten (Xcode)\" (an) checked"},
            // the switches of inactive rows, everyday and developer: off; and a row
            {"Protokolle", "CheckBox \"Protokolle\" (aus) unchecked"},
            {"KI-Modelle (lokal)", "CheckBox \"KI-Modelle (lokal)\" (aus) unchecked"},
            {"Protokolle, nicht aktiviert", "ListItem \"Protokolle, nicht aktiviert\""},
        };
        Fixture f;
        QVERIFY(f.show());
        const auto mismatches = [&] {
            QStringList out;
            for (const auto &[name, expected] : cases)
                if (const QString got = f.heardOf(name); got != expected)
                    out << QStringLiteral("%1: heard %2, expected %3").arg(name, got, expected);
            return out;
        };
        QTRY_VERIFY2(mismatches().isEmpty(), qPrintable(mismatches().join(u'\n')));
    }

    // Switched on by assistive technology, the category's section comes in
    // with a ticked switch, and its inactive row goes; switched off again,
    // the row is back with an unticked one.
    void switchToggledByAssistiveTechnology()
    {
        Fixture f;
        QVERIFY(f.show());
        const auto toggle = [&](const QString &name) {
            const QList<Node> found = AccessibleTree::withRole(AccessibleTree::named(f.nodes(), name), QAccessible::CheckBox);
            if (found.size() != 1 || !found.first().iface->actionInterface())
                return false;
            found.first().iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            return true;
        };
        const QString logs = QStringLiteral("Protokolle");
        QVERIFY(toggle(logs));
        QTRY_COMPARE(f.heardOf(logs), QStringLiteral("CheckBox \"Protokolle\" (an) checked"));
        QVERIFY(f.center->enabledCategories().contains(C::logs));
        QTRY_VERIFY(!f.center->isScanning());
        QVERIFY(toggle(logs));
        QTRY_COMPARE(f.heardOf(logs), QStringLiteral("CheckBox \"Protokolle\" (aus) unchecked"));
    }

    // Each finding's "Im Finder zeigen" names the item it shows, as the other
    // sections' buttons name theirs: a list of the screen's buttons tells
    // them apart.
    void revealButtonsNameTheirItems()
    {
        Fixture f;
        QVERIFY(f.show());
        const QStringList wanted{QStringLiteral("Im Finder zeigen – Alte Fotos"), QStringLiteral("Im Finder zeigen – Firefox 128.dmg"),
                                 QStringLiteral("Im Finder zeigen – Mail"), QStringLiteral("Im Finder zeigen – Safari"),
                                 QStringLiteral("Im Finder zeigen – iOS 17.2 Simulator")};
        const auto heard = [&] {
            QStringList out;
            for (const Node &n : AccessibleTree::withRole(f.nodes(), QAccessible::Button))
                if (n.name.startsWith(QStringLiteral("Im Finder zeigen")) && n.showing())
                    out << n.name;
            out.sort();
            return out;
        };
        QTRY_COMPARE(heard(), wanted);
    }

    // After a clean the screen shows the new scan: nothing of the old one
    // stays in the tree as a hidden label or control.
    void nothingOfTheOldScanStaysAfterAClean()
    {
        Fixture f;
        f.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
        QVERIFY(f.show());
        QTRY_VERIFY(!f.heardOf(QStringLiteral("Caches")).isEmpty());
        auto *vm = f.window->findChild<CleanupViewModel *>();
        QVERIFY(vm);
        vm->clean();
        QTRY_VERIFY(!f.center->isCleaning() && !f.center->isScanning());
        QTRY_VERIFY(vm->hasReport());
        // The cleaned findings' rows wait for reuse, hidden: nothing of them is read.
        const QList<Node> nodes = f.nodes();
        QStringList found = AccessibleTree::hiddenButReported(nodes) + AccessibleTree::unnamed(nodes);
        for (const QString &gone : {QStringLiteral("Safari"), QStringLiteral("Alte Fotos")})
            for (const Node &n : AccessibleTree::named(nodes, gone))
                found << QStringLiteral("of the old scan: ") + AccessibleTree::describe(n);
        if (!found.isEmpty())
            qInfo().noquote() << AccessibleTree::dump(nodes);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Nothing hidden is read as shown and no hidden control stays in the
    // tree (the report box, the progress line, a pill of an everyday area),
    // and every shown control and label has a name.
    void nothingHiddenIsReported()
    {
        Fixture f;
        QVERIFY(f.show());
        QTRY_VERIFY(!f.heardOf(QStringLiteral("Caches")).isEmpty());
        const QList<Node> nodes = f.nodes();
        const QStringList found = AccessibleTree::hiddenButReported(nodes) + AccessibleTree::unnamed(nodes);
        if (!found.isEmpty())
            qInfo().noquote() << AccessibleTree::dump(nodes);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TestCleanupAccessibility)
#include "tst_cleanup_accessibility.moc"
