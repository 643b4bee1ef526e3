#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

// A modal alert in the app's own look: the app icon, a bold message, an
// information text and up to three buttons, the first the default (Return);
// Escape and closing the window answer with the cancel button (the last
// unless given). The answer (the index of the chosen button) arrives once,
// on the main thread. Other windows stay as they are while it is open.
namespace KitAlert {

struct Alert
{
    QString message;
    QString information;
    QStringList buttons; // display order; never empty
    int cancelIndex = -1; // Escape and closing; out of range: the last button
    bool operator==(const Alert &) const = default;
};

using Answer = std::function<void(int index)>;
using Presenter = std::function<void(const Alert &alert, Answer answer)>;

// Shows the alert as an application-modal window and returns at once.
// Once answered, the window that had the keyboard before gets it back.
void present(const Alert &alert, Answer answer);

// An alert of the kit is on screen: a panel that closes when it loses the
// keyboard stays open for it.
bool isOpen();

// The engine that builds the app's dialog windows (made on first use).
QQmlEngine &engine();
// Builds a window of the shell's QML module ("KitAlert.qml"); none on failure
// (the reason is logged).
QQuickWindow *makeWindow(const QString &file);

} // namespace KitAlert

// What one open alert shows, for its window. Made by present().
class KitAlertModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by KitAlert::present")
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(QString information READ information CONSTANT FINAL)
    Q_PROPERTY(QStringList buttons READ buttons CONSTANT FINAL)

public:
    KitAlertModel(KitAlert::Alert alert, KitAlert::Answer answer, QObject *parent = nullptr);

    QString message() const { return m_alert.message; }
    QString information() const { return m_alert.information; }
    QStringList buttons() const { return m_alert.buttons; }

    // The first call answers; later ones (the window closing after a click)
    // do nothing.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void dismiss() { choose(m_alert.cancelIndex); }

signals:
    void answered();

private:
    KitAlert::Alert m_alert;
    KitAlert::Answer m_answer;
    bool m_done = false;
};

// isOpen() for the windows' QML.
class KitAlerts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged FINAL)

public:
    static KitAlerts &shared();
    static KitAlerts *create(QQmlEngine *, QJSEngine *);
    bool isOpen() const { return m_open > 0; }
    void opened();
    void closed();

signals:
    void isOpenChanged();

private:
    KitAlerts() = default;
    int m_open = 0;
};
