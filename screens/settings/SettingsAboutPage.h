#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The app's own updater as the About page sees it. The updater lives in the
// shell, above the screens: the shell fills the hooks at start and tells of
// every change. Without hooks (tests, a build without updater) the page
// shows the updater as not started. Main thread only.
class AboutUpdater : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<bool()> isRunning;
        std::function<bool()> canCheck;
        std::function<std::optional<QDateTime>()> lastCheck;
        std::function<bool()> automaticallyChecks;
        std::function<bool()> automaticallyInstalls;
        std::function<void(bool)> setAutomaticallyChecks;
        std::function<void(bool)> setAutomaticallyInstalls;
        // The beta switch goes through the updater, which checks at once.
        std::function<void(bool)> setReceivesBeta;
        // A check with the updater's own window.
        std::function<void()> checkForUpdates;
        // The host of the update address this build looks at; none when it
        // has no usable one (and so never looks).
        std::function<std::optional<QString>()> updateHost;
    };

    static AboutUpdater &shared();
    void setHooks(Hooks hooks);
    const Hooks &hooks() const { return m_hooks; }

    bool isRunning() const { return m_hooks.isRunning && m_hooks.isRunning(); }
    bool canCheck() const { return m_hooks.canCheck && m_hooks.canCheck(); }

    // The updater changed something the page shows.
    void notifyChanged() { emit changed(); }

signals:
    void changed();

private:
    Hooks m_hooks;
};

// The removal of Quorvel from the About page: the dry run off the GUI thread
// (the button shows busy meanwhile), the sheet with its report, and the
// hand-over to the remover. Main thread only.
class SelfRemovalFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The dry run is running.
    Q_PROPERTY(bool previewBusy READ previewBusy NOTIFY changed FINAL)
    // The sheet is shown, with `preview` in its box.
    Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY changed FINAL)
    Q_PROPERTY(QString preview READ preview NOTIFY changed FINAL)
    // From the confirmation until the remover answered.
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed FINAL)
    // Why the last attempt failed; empty when it did not.
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)

public:
    // What the flow runs; empty members use the real dry run and removal.
    struct Actions
    {
        // Blocks; runs on a worker thread.
        std::function<QString()> preview;
        // Called on the GUI thread; none when the app is ending.
        std::function<QFuture<std::optional<QString>>()> run;
    };
    static void setActionsForNewFlows(const Actions &actions);

    explicit SelfRemovalFlow(QObject *parent = nullptr);

    bool previewBusy() const { return m_previewBusy; }
    bool sheetShown() const { return m_preview.has_value(); }
    QString preview() const { return m_preview.value_or(QString()); }
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    // "Entfernen …": one dry run at a time.
    Q_INVOKABLE void startPreview();
    // "Abbrechen": closes the sheet; nothing while the removal starts.
    Q_INVOKABLE void cancel();
    // "Endgültig entfernen": once at a time.
    Q_INVOKABLE void confirm();

signals:
    void changed();

private:
    Actions m_actions;
    bool m_previewBusy = false;
    std::optional<QString> m_preview;
    bool m_running = false;
    QString m_error;
};
