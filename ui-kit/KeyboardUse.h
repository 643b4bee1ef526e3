#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether the user is working with the keyboard: true after any key press in
// one of the app's windows, false after a left or right mouse press. Focus
// rings show only while it is true. Main thread only.
class KeyboardUse : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY isTypingChanged FINAL)

public:
    static KeyboardUse &shared();
    static KeyboardUse *create(QQmlEngine *, QJSEngine *);

    bool isTyping() const { return m_isTyping; }
    bool isStarted() const { return m_started; }

    // Installs the application-wide event watch once; later calls do nothing.
    void start();

signals:
    void isTypingChanged();

protected:
    // Watches, never consumes: every event passes on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardUse() = default;
    void setTyping(bool typing);

    bool m_isTyping = false;
    bool m_started = false;
};
