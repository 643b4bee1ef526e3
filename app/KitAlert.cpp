/*
 * Shows alerts as QML windows and brings back one answer for each. present() wraps the caller's
 * answer so that the open count drops and the keyboard returns before the caller hears of it, then
 * ties model and window together: a choice closes the window, and a window that gets hidden counts
 * as a dismissal. KitAlerts holds the count that C++ and QML ask whether an alert is open.
 */
#include "KitAlert.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

KitAlertModel::KitAlertModel(KitAlert::Alert alert, KitAlert::Answer answer, QObject *parent)
    : QObject(parent)
    , m_alert(std::move(alert))
    , m_answer(std::move(answer))
{
    // At least one button must exist, or the last index in choose() would be -1.
    if (m_alert.buttons.isEmpty())
        m_alert.buttons << QStringLiteral("OK");
}

void KitAlertModel::choose(int index)
{
    if (m_done)
        return;
    // Set before the signal: answered() closes the window, whose hiding calls dismiss() and so
    // choose() again, and that nested call must find the alert done.
    m_done = true;
    const int last = int(m_alert.buttons.size()) - 1;
    // Out of range means the last button: with three buttons, both -1 and 5 become 2.
    const int chosen = index < 0 || index > last ? last : index;
    emit answered();
    if (m_answer)
        m_answer(chosen);
}

namespace KitAlert {

// Needs the application object to exist, since the engine is its child and is deleted with it.
QQmlEngine &engine()
{
    // Dialogs may open before (or without) any other window of the app.
    static QQmlEngine *shared = new QQmlEngine(QCoreApplication::instance());
    return *shared;
}

QQuickWindow *makeWindow(const QString &file)
{
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/") + file));
    QObject *made = component.create();
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qWarning("Dialog %s: %s", qPrintable(file), qPrintable(component.errorString()));
        // The file may have produced an object that is not a window; it is dropped here, and the
        // caller gets nullptr.
        delete made;
    }
    return window;
}

bool isOpen() { return KitAlerts::shared().isOpen(); }

void present(const Alert &alert, Answer answer)
{
    // The keyboard goes back where it was: a panel that stayed open for the
    // alert keeps working by keys.
    QPointer<QWindow> before = QGuiApplication::focusWindow();
    // Counted before the window exists, so that a panel losing the keyboard to it already sees an
    // open alert. The wrapped answer counts down again, so every path below has to end in an
    // answer.
    KitAlerts::shared().opened();
    auto *model = new KitAlertModel(alert, [answer = std::move(answer), before](int index) {
        KitAlerts::shared().closed();
        if (before && before->isVisible())
            before->requestActivate();
        if (answer)
            answer(index);
    });
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/KitAlert.qml")));
    QObject *made = component.createWithInitialProperties({{QStringLiteral("alert"), QVariant::fromValue(model)}});
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        // Without a window the alert answers as if dismissed, so callers never hang.
        qWarning("Hinweisfenster: %s", qPrintable(component.errorString()));
        delete made;
        // Runs the wrapped answer at once: the caller's function is called before present()
        // returns.
        model->dismiss();
        model->deleteLater();
        return;
    }
    model->setParent(window);
    // Deletion is deferred because choose() is still running on the model, a child of this window,
    // and has yet to call the answer.
    QObject::connect(model, &KitAlertModel::answered, window, [window] {
        window->close();
        window->deleteLater();
    });
    QObject::connect(window, &QWindow::visibleChanged, model, [model](bool visible) {
        if (!visible)
            model->dismiss();
    });
    window->setModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace KitAlert

KitAlerts &KitAlerts::shared()
{
    static KitAlerts *instance = new KitAlerts;
    return *instance;
}

KitAlerts *KitAlerts::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the singleton and delete it, while C++ goes on using
    // the same object.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void KitAlerts::opened()
{
    // Only the steps from 0 to 1 and from 1 to 0 are signalled: two overlapping alerts count 1, 2,
    // 1, 0 and give two signals.
    if (++m_open == 1)
        emit isOpenChanged();
}

void KitAlerts::closed()
{
    if (m_open > 0 && --m_open == 0)
        emit isOpenChanged();
}

#include "moc_KitAlert.cpp"
