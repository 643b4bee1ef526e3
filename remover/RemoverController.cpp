/*
 * Drives one removal from the option check to the exit. run() starts a ScriptRun whose lines pass
 * through takeLine() into m_progress and on to the window; an announced outcome, a failed start or
 * the end of the script leads to finish(). finish() shows and writes the outcome but leaves the
 * program running, and close(), reached from outside or by the timer set there, deletes the
 * remains and exits. m_finished keeps the exit status from replacing an outcome that was already
 * reported.
 */
#include "RemoverController.h"

#include "OwnFolder.h"
#include "RemoverWindow.h"
#include "ScriptRun.h"
#include "SystemSound.h"
#include "ToolTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <limits>
#include <unistd.h>

// m_progress is built from m_text.complete(), so m_text must stay declared before it in the class.
RemoverController::RemoverController(const RemoverOptions &options, RemoverWindow *window, Hooks hooks)
    : m_options(options)
    , m_text(options.english)
    , m_window(window)
    , m_hooks(std::move(hooks))
    , m_progress(m_text.complete())
{
}

// Defined here because the unique_ptr needs the complete ScriptRun type to delete it, and the
// header only forward-declares it.
RemoverController::~RemoverController() = default;

QByteArray RemoverController::resultLine(bool ok, const QString &message)
{
    // The leading words stay German in both languages and only the message varies. The escaped
    // bytes are a UTF-8 en dash: (true, "Done") gives "ERGEBNIS ok – Done" and a line feed.
    return QByteArray("ERGEBNIS ") + (ok ? "ok" : "teilweise") + " \xE2\x80\x93 " + message.toUtf8() + '\n';
}

void RemoverController::run()
{
    if (!m_options.isComplete()) {
        finish(false, m_text.incomplete());
        return;
    }
    // Step 1 shows as running before the script has printed anything.
    m_progress.setState(1, ScriptProgress::State::running);
    refresh();

    // The signals are connected before start(), so that one emitted during the start is not lost.
    m_run = std::make_unique<ScriptRun>();
    connect(m_run.get(), &ScriptRun::line, this, &RemoverController::takeLine);
    connect(m_run.get(), &ScriptRun::startFailed, this,
            [this](const QString &error) { finish(false, m_text.notStarted() + error); });
    connect(m_run.get(), &ScriptRun::ended, this, [this](int exitStatus) {
        if (!m_finished)
            finish(exitStatus == 0, exitStatus == 0 ? m_text.complete() : m_text.cancelled());
    });
    const QString zsh = ToolTable::resolve(QStringLiteral("/bin/zsh"));
    if (zsh.isEmpty()) {
        finish(false, m_text.notStarted() + m_text.pick("/bin/zsh fehlt.", "/bin/zsh is missing."));
        return;
    }
    m_run->start(zsh, m_options.scriptArguments());
}

void RemoverController::takeLine(const QString &line)
{
    const ScriptProgress::Outcome outcome = m_progress.take(line);
    // The outcome is tested first because finish() refreshes the window itself.
    if (outcome.finish)
        finish(outcome.finish->ok, outcome.finish->message);
    else if (outcome.changed)
        refresh();
}

void RemoverController::refresh()
{
    if (m_window)
        m_window->showSteps(m_progress);
}

void RemoverController::finish(bool ok, const QString &message)
{
    // Set before the outcome goes out, so the `ended` handler that follows finds it and stays
    // quiet.
    m_finished = true;
    refresh();
    if (m_window) {
        m_window->showOutcome(ok ? m_text.headlineOk() : m_text.headlinePartial(), message);
        m_window->raise();
        m_window->activateWindow();
    }
    const QString sound = ok ? QStringLiteral("Glass") : QStringLiteral("Basso");
    if (m_hooks.playSound)
        m_hooks.playSound(sound);
    else
        SystemSound::play(sound);

    const QByteArray line = resultLine(ok, message);
    if (m_hooks.writeResult) {
        m_hooks.writeResult(line);
    } else {
        // fwrite, not fputs: a message may hold NUL characters.
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }

    if (m_options.autoOkSeconds) {
        const double ms = *m_options.autoOkSeconds * 1000.0;
        // 2.5 seconds give 2500 ms and a negative value gives 0. 1e9 seconds would be 1e12 ms,
        // beyond int, where the conversion is undefined, so it is capped first.
        const int delay = ms <= 0 ? 0 : ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
        QTimer::singleShot(delay, this, &RemoverController::close);
    }
}

void RemoverController::close()
{
    // The hand-over folder only when it is exactly the one the app made;
    // every error is ignored, the remover leaves in any case.
    if (const auto folder = OwnFolder::find(QCoreApplication::applicationFilePath(), QDir::tempPath())) {
        if (const std::optional<QString> kept = OwnFolder::remove(*folder))
            qWarning("Remover: %s", qUtf8Printable(*kept));
    }
    OwnFolder::removeOwnTraces(QDir::homePath());
    // _exit() does not flush stdio buffers and runs no destructors or atexit handlers, so output
    // still waiting must be written now.
    std::fflush(stdout);
    if (m_hooks.exit)
        m_hooks.exit();
    else
        ::_exit(0);
}

#include "moc_RemoverController.cpp"
