#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QQuickWindow;

// A modal alert in the app's own look: the app icon, a bold message, an
// information text and up to three buttons, the first the default (Return);
// Escape and closing the window answer with the last. The answer (the index
// of the chosen button) arrives once, on the main thread.
namespace KitAlert {

struct Alert
{
    QString message;
    QString information;
    QStringList buttons; // display order; never empty
    bool operator==(const Alert &) const = default;
};

using Answer = std::function<void(int index)>;
using Presenter = std::function<void(const Alert &alert, Answer answer)>;

// Shows the alert as an application-modal window and returns at once.
void present(const Alert &alert, Answer answer);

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
    Q_INVOKABLE void dismiss() { choose(int(m_alert.buttons.size()) - 1); }

signals:
    void answered();

private:
    KitAlert::Alert m_alert;
    KitAlert::Answer m_answer;
    bool m_done = false;
};
