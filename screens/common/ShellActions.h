#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

// What the windows ask of the application: quit (through the quit policy),
// open a window by its identifier, the about panel. The shell fills the
// handlers at start; without a shell (tests) a request does nothing.
class ShellActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ShellActions &shared();
    static ShellActions *create(QQmlEngine *, QJSEngine *);

    std::function<void()> quit;
    std::function<void(const QString &id)> openWindow;
    std::function<void()> openSettings;
    // Makes the settings window ahead, while the app is idle after its main
    // window drew (the shell asks once that window is opened).
    std::function<void()> prepareSettings;
    std::function<void()> enterBackground;

    Q_INVOKABLE void requestQuit();
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void showSettings();
    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void goToBackground();
    // A section from the tray panel: the main window comes forward with it.
    Q_INVOKABLE void showSection(const QString &section);

    // Removing Quorvel (the about page asks): what the removal script would
    // remove, read off the GUI thread (removalPreviewReady); and the run,
    // after which the app ends, or which hands back why it could not start
    // (removalFailed).
    Q_INVOKABLE void loadRemovalPreview();
    Q_INVOKABLE void removeQuorvel();

signals:
    void removalPreviewReady(const QString &report);
    void removalFailed(const QString &reason);

private:
    ShellActions() = default;
};
