/*
 * Tracks whether the user is typing by filtering the application's events. Once start() has run,
 * eventFilter() sees the events of objects in the main thread and passes key and mouse presses to
 * setTyping(), which signals only real changes. start() needs an existing application object.
 */
#include "KeyboardUse.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Modifier keys alone change nothing (on the Mac they are not key presses).
bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyboardUse &KeyboardUse::shared()
{
    static KeyboardUse *instance = new KeyboardUse;
    return *instance;
}

KeyboardUse *KeyboardUse::create(QQmlEngine *, QJSEngine *)
{
    KeyboardUse *k = &shared();
    // Without this the QML engine would take ownership and delete the instance that shared() keeps
    // handing out.
    QJSEngine::setObjectOwnership(k, QJSEngine::CppOwnership);
    return k;
}

void KeyboardUse::start()
{
    // Too early a call leaves m_started false, so a later one can still install the filter.
    if (m_started || !QCoreApplication::instance())
        return;
    m_started = true;
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardUse::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!isModifierOnly(static_cast<QKeyEvent *>(event)->key()))
            setTyping(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        // A middle or side button leaves the state as it was.
        if (b == Qt::LeftButton || b == Qt::RightButton)
            setTyping(false);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardUse::setTyping(bool typing)
{
    // One press can pass the filter several times, for the window and then an item; the repeats
    // end here.
    if (typing == m_isTyping)
        return;
    m_isTyping = typing;
    emit isTypingChanged();
}

#include "moc_KeyboardUse.cpp"
