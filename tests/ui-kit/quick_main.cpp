// Runs the Qt Quick tests of the kit (qml/tst_*.qml) with the kit's module,
// fonts and keyboard-use watch in place, on a throw-away home folder.
#include "Kit.h"
#include "KeyboardUse.h"
#include "MacTree.h"

#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvel_KitPlugin)

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
    }

private:
    std::unique_ptr<MacTree> m_tree;
};

QUICK_TEST_MAIN_WITH_SETUP(kit, Setup)

#include "quick_main.moc"
