#include "SelfRemoval.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "FdWalk.h"
#include "LoginItem.h"
#include "Paths.h"
#include "Privileged.h"
#include "RemoverLayout.h"
#include "ServiceRegistration.h"
#include "Shell.h"
#include "ToolTable.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <QUuid>
#include <QWindow>
#include <QtConcurrent>

#include <chrono>
#include <thread>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_lock;
SelfRemoval::Environment g_environment;

SelfRemoval::Environment environment()
{
    QMutexLocker lock(&g_lock);
    return g_environment;
}

// Unregistrations that never answer must not hold the app at its end: their
// threads belong to a pool that nothing waits for at exit.
QThreadPool *unregisterPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("Quorvel unregister"));
        return p;
    }();
    return pool;
}

QString resource(const QString &name) { return AppInfo::resourcesPath() + QLatin1Char('/') + name; }

// The roots the app works on, for the script and the remover: the removal
// acts on the same Mac as the app, whatever its own environment says, and on
// a root of its own reaches none of the real machine's tools.
QStringList rootsEnvironment()
{
    QStringList env{QStringLiteral("QUORVEL_ROOT=") + Paths::systemRoot(), QStringLiteral("HOME=") + Paths::home()};
    if (ToolTable::desktopRoot() != QLatin1String("/"))
        env << QStringLiteral("QUORVEL_DESKTOP_ROOT=") + ToolTable::desktopRoot();
    return env;
}

// Copies a folder as it is (modes, links, times): ditto on macOS, cp -a here.
Shell::Result copyBundle(const QString &source, const QString &destination)
{
#if defined(Q_OS_MACOS)
    return Shell::run(QStringLiteral("/usr/bin/ditto"), {source, destination}, SelfRemoval::copyTimeoutSeconds);
#else
    // The paths travel as the shell's own arguments, never inside its command.
    return Shell::run(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec /bin/cp -a -- \"$1\" \"$2\""), QStringLiteral("sh"),
                       source, destination},
                      SelfRemoval::copyTimeoutSeconds);
#endif
}

// A new folder only this user can enter; mkdir fails rather than reuse one.
std::optional<QString> makeFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 || ::chmod(p.constData(), 0700) != 0)
        return qt_error_string(errno);
    return std::nullopt;
}

// Takes back a hand-over folder that could not be finished, staying on its
// volume: whatever was mounted inside it meanwhile stays, and so does a
// folder that became a mount of its own.
void dropFolder(const QString &path)
{
    const QFileInfo info(path);
    FdWalk::Error error;
    const FdWalk::Fd parent = FdWalk::openDirectory(info.absolutePath(), false, &error);
    if (!parent.valid())
        return;
    if (const FdWalk::Error kept = FdWalk::removeTree(parent.get(), info.fileName(), path))
        qWarning("SelfRemoval: %s", qUtf8Printable(kept.text()));
}

struct Handover
{
    QString scriptSource;
    QString removerSource;
    QString iconSource;
    QString appBundle;
    QString language;
    qint64 pid = 0;
    QString tempDir;
    QStringList environment; // NAME=value entries the remover runs with
    QString starterPidFile; // where the app's starter learns the remover's process id
};

// A starter that keeps services for the app (the demo's run script: its X
// server, bus and update sources) learns that the remover carries on after
// the app, so that it keeps them until the remover has ended too. Its
// failure costs the starter's wait, not the removal.
void tellStarter(const QString &file, qint64 pid)
{
    if (file.isEmpty())
        return;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(pid) + '\n') < 0 || !out.commit())
        qWarning("SelfRemoval: die Prozessnummer des Entfernen-Werkzeugs ließ sich nicht nach %s schreiben: %s",
                 qUtf8Printable(file), qUtf8Printable(out.errorString()));
}

// Copies remover and script into a new temporary folder and starts the
// remover. Nothing on success, else the failure text; a failure leaves no
// folder behind. Runs off the GUI thread (the copy may take a while).
std::optional<QString> handOver(const Handover &h)
{
    const QString folder = h.tempDir + QLatin1Char('/') + RemoverLayout::folderPrefix()
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString remover = folder + QLatin1Char('/') + RemoverLayout::bundleName();
    const QString script = folder + QLatin1Char('/') + RemoverLayout::scriptName();
    const QString icon = folder + QLatin1Char('/') + RemoverLayout::iconName();

    const QString prepareFailed = QCoreApplication::translate("SelfRemoval", "Das Entfernen ließ sich nicht vorbereiten: %1");
    if (const auto why = makeFolder(folder))
        return prepareFailed.arg(*why);
    auto fail = [&folder](const QString &text) {
        dropFolder(folder);
        return std::optional<QString>(text);
    };
    const Shell::Result copy = copyBundle(h.removerSource, remover);
    if (copy.status != 0)
        return fail(prepareFailed.arg(copy.error.trimmed().isEmpty() ? QCoreApplication::translate("SelfRemoval", "Kopieren fehlgeschlagen")
                                                                     : copy.error.trimmed()));
    QFile scriptSource(h.scriptSource);
    if (!scriptSource.copy(script))
        return fail(prepareFailed.arg(scriptSource.errorString()));
    // Without the icon the remover keeps its own.
    if (QFileInfo::exists(h.iconSource))
        QFile::copy(h.iconSource, icon);

    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : h.environment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    start.setProcessEnvironment(environment);
    start.setProgram(remover + QLatin1Char('/') + RemoverLayout::executableInBundle());
    start.setArguments(SelfRemoval::removerArguments(script, h.pid, h.appBundle, icon, h.language));
    start.setWorkingDirectory(folder);
    start.setStandardInputFile(QProcess::nullDevice());
    qint64 removerPid = 0;
    if (!start.startDetached(&removerPid))
        return fail(QCoreApplication::translate("SelfRemoval", "Das Statusfenster ließ sich nicht öffnen: %1").arg(start.errorString()));
    tellStarter(h.starterPidFile, removerPid);
    return std::nullopt;
}

// Runs `op` and goes on with `next` when it returned or `seconds` passed on
// the clock, whichever comes first; an op still running is left behind.
void withTimeout(double seconds, std::function<void()> op, const Clock &clock, std::function<void()> next)
{
    QObject *context = QCoreApplication::instance();
    auto *timer = new ClockTimer(clock, context);
    timer->setSingleShot(true);
    auto passed = std::make_shared<bool>(false);
    auto go = [passed, timer, next] {
        if (*passed)
            return;
        *passed = true;
        timer->stop();
        timer->deleteLater();
        next();
    };
    QObject::connect(timer, &ClockTimer::timeout, context, go);
    timer->start(qint64(seconds * 1000.0));
    QtConcurrent::run(unregisterPool(), std::move(op)).then(context, go);
}

// The app's end: windows closed, the forced exit armed, the quit let through.
void end(const SelfRemoval::Environment &env, const Clock &clock)
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QWindow *window : gui->topLevelWindows())
            window->close();
    }

    auto exit = env.exit ? env.exit : [](int status) { ::_exit(status); };
    if (&clock == &Clock::system()) {
        // Not on the event loop: once the loop has ended (the normal quit
        // stalling in a destructor) it would never fire.
        std::thread([exit] {
            std::this_thread::sleep_for(std::chrono::milliseconds(qint64(SelfRemoval::forcedExitSeconds * 1000)));
            exit(0);
        }).detach();
    } else {
        ClockTimer::singleShot(clock, qint64(SelfRemoval::forcedExitSeconds * 1000), QCoreApplication::instance(),
                               [exit] { exit(0); });
    }

    BackgroundMode::quitAllowed = true;
    BackgroundMode::shared().stopGrace();
    if (env.terminate)
        env.terminate();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

namespace SelfRemoval {

void setEnvironment(const Environment &e)
{
    QMutexLocker lock(&g_lock);
    g_environment = e;
}

QStringList removerArguments(const QString &script, qint64 pid, const QString &app, const QString &icon,
                             const QString &language)
{
    return {QStringLiteral("--script"), script, QStringLiteral("--pid"), QString::number(pid),
            QStringLiteral("--app"), app, QStringLiteral("--icon"), icon, QStringLiteral("--lang"), language};
}

QString cleanedPreview(const QString &output)
{
    QString text = output;
    const QString pieces[] = {
        QStringLiteral("Quorvel entfernen\n") + QString(17, QLatin1Char('=')) + QLatin1Char('\n'),
        QStringLiteral("Remove Quorvel\n") + QString(14, QLatin1Char('=')) + QLatin1Char('\n'),
        QStringLiteral("\n(Probelauf – nichts entfernt)"),
        QStringLiteral("\n(Dry run: nothing removed)"),
    };
    for (const QString &piece : pieces)
        text.remove(piece);
    return text.trimmed();
}

QString preview()
{
    const QString script = resource(RemoverLayout::scriptName());
    if (!QFileInfo(script).isFile())
        return QCoreApplication::translate("SelfRemoval", "Das Entfernen-Skript fehlt in dieser Version von Quorvel.");
    const Shell::Result r = Shell::runWith(rootsEnvironment(), QStringLiteral("/bin/zsh"),
                                           {script, QStringLiteral("--dry-run"), QStringLiteral("--lang"),
                                            AppInfo::languageCode(), QStringLiteral("--app"), AppInfo::bundlePath()},
                                           previewTimeoutSeconds);
    return cleanedPreview(r.output);
}

QFuture<std::optional<QString>> run()
{
    Handover h;
    h.scriptSource = resource(RemoverLayout::scriptName());
    h.removerSource = resource(RemoverLayout::bundleName());
    h.iconSource = resource(RemoverLayout::iconName());
    if (!QFileInfo(h.scriptSource).isFile() || !QFileInfo(h.removerSource).isDir())
        return QtFuture::makeReadyFuture(std::optional<QString>(QCoreApplication::translate("SelfRemoval", "Das Entfernen-Werkzeug fehlt in dieser Version von Quorvel.")));
    h.appBundle = AppInfo::bundlePath();
    h.language = AppInfo::languageCode();
    h.pid = QCoreApplication::applicationPid();
    h.tempDir = QDir::tempPath();
    h.environment = rootsEnvironment();
    h.starterPidFile = qEnvironmentVariable("QUORVEL_REMOVER_PID_FILE");

    const Environment env = environment();
    const Clock *clock = env.clock ? env.clock : &Clock::system();
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> result = promise->future();

    WaitingWork::run([h] { return handOver(h); })
        .then(QCoreApplication::instance(), [promise, env, clock](std::optional<QString> failure) {
            if (failure) {
                promise->addResult(failure);
                promise->finish();
                return;
            }
            // From here on the folder belongs to the remover and the run cannot fail.
            // Only a helper that is registered is withdrawn: the service
            // manager is not asked to change what it does not hold.
            auto helperOff = [reg = env.helperRegistration] {
                using Status = ServiceRegistration::Status;
                if (reg) {
                    const Status status = reg->status();
                    if (status == Status::enabled || status == Status::requiresApproval)
                        reg->unregisterService();
                    return;
                }
                const Privileged::HelperStatus status = Privileged::helperStatus();
                // A bundle that root would not run from reads as unavailable,
                // yet an older version may have registered it.
                if (status == Privileged::HelperStatus::enabled || status == Privileged::HelperStatus::requiresApproval
                    || (Privileged::helperRefusal() && Privileged::helperRegistrationHeld()))
                    Privileged::unregisterHelper().waitForFinished();
            };
            auto loginItemOff = [withdraw = env.withdrawLoginItem] {
                if (withdraw)
                    withdraw();
                else
                    LoginItem::setEnabled(false);
            };
            withTimeout(helperUnregisterSeconds, helperOff, *clock, [=] {
                withTimeout(loginItemUnregisterSeconds, loginItemOff, *clock, [=] {
                    end(env, *clock);
                    promise->addResult(std::optional<QString>());
                    promise->finish();
                });
            });
        });
    return result;
}

} // namespace SelfRemoval
