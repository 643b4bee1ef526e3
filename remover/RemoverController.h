#pragma once

#include "RemoverOptions.h"
#include "RemoverText.h"
#include "ScriptProgress.h"

#include <QObject>

#include <functional>
#include <memory>

class RemoverWindow;
class ScriptRun;

// Runs the removal script, follows its lines into the window, reports the
// end once per "@@FERTIG" (or once by exit status when the script gives
// none) and leaves through close(). GUI thread only.
class RemoverController : public QObject
{
    Q_OBJECT

public:
    // What the controller acts through; empty members use the real thing
    // (stdout, the system sound, _exit).
    struct Hooks
    {
        std::function<void(const QByteArray &line)> writeResult;
        std::function<void(const QString &soundName)> playSound;
        std::function<void()> exit;
    };

    RemoverController(const RemoverOptions &options, RemoverWindow *window, Hooks hooks = {});
    ~RemoverController() override;

    // Checks the options and starts the script.
    void run();
    // OK: removes the hand-over folder and the remover's own files, then exits 0.
    void close();

    bool isFinished() const { return m_finished; }
    const ScriptProgress &progress() const { return m_progress; }

    // The line written on standard output for an outcome.
    static QByteArray resultLine(bool ok, const QString &message);

private:
    void takeLine(const QString &line);
    void refresh();
    void finish(bool ok, const QString &message);

    RemoverOptions m_options;
    RemoverText m_text;
    RemoverWindow *m_window;
    Hooks m_hooks;
    ScriptProgress m_progress;
    std::unique_ptr<ScriptRun> m_run;
    bool m_finished = false;
};
