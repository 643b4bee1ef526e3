#include "AboutWindow.h"

#include "AppInfo.h"
#include "KitAlert.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace AboutWindow {
namespace {

QPointer<QQuickWindow> &stored()
{
    static QPointer<QQuickWindow> w;
    return w;
}

void show()
{
    QPointer<QQuickWindow> &w = stored();
    if (!w) {
        QQmlComponent component(&KitAlert::engine(),
                                QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/AboutWindow.qml")));
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("about"), QVariant::fromValue<QObject *>(&AboutPanel::shared())}});
        w = qobject_cast<QQuickWindow *>(made);
        if (!w) {
            qWarning("Über-Fenster: %s", qPrintable(component.errorString()));
            delete made;
            return;
        }
    }
    w->show();
    w->raise();
    w->requestActivate();
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(&AboutPanel::shared(), &AboutPanel::showRequested, QCoreApplication::instance(), &show);
}

QQuickWindow *window() { return stored(); }

} // namespace AboutWindow
