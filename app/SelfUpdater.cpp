/*
 * Takes the app through its own update: check, download, and installation as the app ends.
 * checkForUpdates() and checkInBackground() meet in runCheck(); its result passes through
 * checked() to prepare() and prepared(), and finishOnQuit() installs what m_staged then holds. The
 * slow work runs through WaitingWork on copies, and its continuations change the members back on
 * this object's thread. m_busy and m_staged keep a second check or download from starting. m_phase
 * selects the window's texts and buttons, and press() reads the same phase to give a button index
 * its meaning.
 */
#include "SelfUpdater.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "Defaults.h"
#include "KitAlert.h"
#include "ShellActions.h"
#include "SingleInstance.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QJSEngine>
#include <QQuickWindow>

#include <unistd.h>

#include <vector>

namespace {

const QString kBeta = QStringLiteral("updateKanalBeta");
const QString kAutomaticChecks = QStringLiteral("SUEnableAutomaticChecks");
const QString kAutomaticDownloads = QStringLiteral("SUAutomaticallyUpdate");
const QString kLastCheck = QStringLiteral("SULastCheckTime");

// A stored value that is not a Boolean counts as missing and gives the fallback.
bool boolSetting(const QString &key, bool fallback)
{
    const QVariant v = Defaults::shared().value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

// Brings the worker's findings back in one piece. When the run stops before the feed is asked,
// askedFeed stays false and the time of the last check is left as it was.
struct CheckRun
{
    SelfUpdate::Check result;
    std::optional<InstalledApp> self;
    bool askedFeed = false; // the settings allowed asking the feed
};

void execRelaunch(const QString &program, const QStringList &arguments)
{
    // The new process claims the session name itself; it must be free by then.
    QDBusConnection::sessionBus().unregisterService(SingleInstance::serviceName);
    // These arrays own the text that argv points into, so the list has to be complete before the
    // pointers are taken and must live until execv().
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // execv() needs the closing null entry. It returns only on failure, so the warning is not
    // reached after a successful start.
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    qWarning("Neustart nach dem Update fehlgeschlagen: %s", strerror(errno));
}

} // namespace

SelfUpdater::SelfUpdater(QObject *parent) : QObject(parent) {}

SelfUpdater &SelfUpdater::shared()
{
    static SelfUpdater *instance = new SelfUpdater(nullptr);
    return *instance;
}

SelfUpdater *SelfUpdater::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take the shared instance for its own and delete it.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

bool SelfUpdater::betaWanted() { return boolSetting(kBeta, true); }

void SelfUpdater::setEnvironment(Environment environment)
{
    m_env = std::move(environment);
    // The old timer is bound to the old clock; scheduleNext() makes a new one on the new clock.
    if (m_schedule) {
        delete m_schedule;
        m_schedule = nullptr;
    }
}

const Clock &SelfUpdater::clock() const { return m_env.clock ? *m_env.clock : Clock::system(); }

void SelfUpdater::start()
{
    if (m_isRunning)
        return;
    m_isRunning = true;
    emit isRunningChanged();
    // Without an update address nothing can ever be checked: the menu item
    // stays off and says why, instead of a failed check.
    if (!SelfUpdate::settings().feed)
        m_unavailable = tr("In dieser Ausgabe von Quorvel ist keine Update-Adresse eingetragen – sie kann nicht nach "
                           "Updates suchen.");
    // Works out m_canCheck again, now that m_isRunning and m_unavailable are settled.
    setBusy(false);
    emit revisionChanged();
    // No check is scheduled from here then. If a feed is set, a check by the user still runs and
    // shows the problem in the window.
    if (const std::optional<QString> problem = SelfUpdate::settingsProblem(SelfUpdate::settings())) {
        qInfo("Selbst-Update: %s", qPrintable(*problem));
        return;
    }
    if (!automaticallyChecks())
        return;
    qint64 delay = firstCheckDelayMs;
    // What is left of the interval counts: with an interval of 24 hours and a check 20 hours ago,
    // 4 hours remain. An overdue check gives a negative number, and firstCheckDelayMs applies.
    if (const std::optional<QDateTime> last = lastCheck())
        delay = std::max(delay, clock().now().msecsTo(last->addMSecs(checkIntervalMs)));
    scheduleNext(delay);
}

void SelfUpdater::scheduleNext(qint64 delayMs)
{
    // The timer fires once; runCheck() sets the next wait after it asked the feed. The setting is
    // read again on firing, as it may have changed during the wait.
    if (!m_schedule) {
        m_schedule = new ClockTimer(clock(), this);
        m_schedule->setSingleShot(true);
        connect(m_schedule, &ClockTimer::timeout, this, [this] {
            if (automaticallyChecks())
                checkInBackground();
        });
    }
    m_schedule->start(std::max<qint64>(delayMs, 0));
}

void SelfUpdater::setReceivesBeta(bool on)
{
    Defaults::shared().setValue(kBeta, on);
    if (m_receivesBeta != on) {
        m_receivesBeta = on;
        emit receivesBetaChanged();
    }
    // A beta version is offered at once, not with the next scheduled check.
    if (on && m_isRunning)
        checkInBackground();
}

// False before start(), whatever is stored.
bool SelfUpdater::automaticallyChecks() const { return m_isRunning && boolSetting(kAutomaticChecks, true); }

void SelfUpdater::setAutomaticallyChecks(bool on)
{
    if (!m_isRunning)
        return;
    Defaults::shared().setValue(kAutomaticChecks, on);
    emit revisionChanged();
    // Switching on leaves a wait that is already running alone; only a missing or stopped timer
    // starts anew.
    if (!on && m_schedule)
        m_schedule->stop();
    else if (on && (!m_schedule || !m_schedule->isActive()))
        scheduleNext(firstCheckDelayMs);
}

bool SelfUpdater::automaticallyInstalls() const { return m_isRunning && boolSetting(kAutomaticDownloads, false); }

void SelfUpdater::setAutomaticallyInstalls(bool on)
{
    if (!m_isRunning)
        return;
    Defaults::shared().setValue(kAutomaticDownloads, on);
    emit revisionChanged();
}

std::optional<QDateTime> SelfUpdater::lastCheck() const
{
    if (!m_isRunning)
        return std::nullopt;
    const QVariant v = Defaults::shared().value(kLastCheck);
    // A stored value that is no valid date and time counts as no check so far.
    if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid())
        return std::nullopt;
    return v.toDateTime();
}

void SelfUpdater::setBusy(bool busy)
{
    m_busy = busy;
    // A staged update does not switch this off: checkForUpdates() then shows the waiting update
    // instead of checking.
    const bool can = m_isRunning && !busy && !m_unavailable;
    if (can != m_canCheck) {
        m_canCheck = can;
        emit canCheckChanged();
    }
}

void SelfUpdater::setPhase(Phase phase)
{
    m_phase = phase;
    emit phaseChanged();
}

void SelfUpdater::showWindow()
{
    m_windowShown = true;
    // A function set in the environment replaces the real window entirely.
    if (m_env.showWindow) {
        m_env.showWindow();
        return;
    }
    if (!m_window) {
        m_window = KitAlert::makeWindow(QStringLiteral("SelfUpdateWindow.qml"));
        if (!m_window)
            return;
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SelfUpdater::closeWindow()
{
    m_windowShown = false;
    emit closeWindowRequested();
}

void SelfUpdater::windowClosed()
{
    m_windowShown = false;
    // These phases have nothing left to offer once the window is gone. With found, downloading and
    // ready an update is still in hand, so they stay.
    if (m_phase == Phase::upToDate || m_phase == Phase::failed || m_phase == Phase::checking)
        setPhase(Phase::idle);
}

void SelfUpdater::checkForUpdates()
{
    if (!m_isRunning || m_unavailable)
        return;
    if (m_busy || m_staged) {
        // A check or a download is under way, or an update waits: show it.
        showWindow();
        return;
    }
    runCheck(true);
}

void SelfUpdater::checkInBackground()
{
    // Gives way without a word to work under way or a waiting update, where checkForUpdates()
    // would open the window.
    if (!m_isRunning || m_unavailable || m_busy || m_staged)
        return;
    runCheck(false);
}

void SelfUpdater::runCheck(bool byUser)
{
    // Set before the worker starts, so that no second check or download begins until checked()
    // clears it.
    setBusy(true);
    m_failure.reset();
    if (byUser) {
        setPhase(Phase::checking);
        showWindow();
    }
    // Settings and channels are read here and copied into the worker, which touches no member.
    const SelfUpdate::Settings settings = SelfUpdate::settings();
    const QSet<QString> channels = betaWanted() ? QSet<QString>{QStringLiteral("beta")} : QSet<QString>{};
    WaitingWork::run([settings, channels] {
        CheckRun run;
        if (const std::optional<QString> problem = SelfUpdate::settingsProblem(settings)) {
            run.result.failure = problem;
            return run;
        }
        run.self = InstalledApp::fromBundle(settings.bundlePath);
        if (!run.self) {
            run.result.failure = QCoreApplication::translate(
                "SelfUpdater", "Quorvel läuft nicht aus seinem App-Paket – es kann sich so nicht selbst aktualisieren.");
            return run;
        }
        run.askedFeed = true;
        run.result = SelfUpdate::check(settings, *run.self, channels);
        return run;
    }).then(this, [this, byUser](const CheckRun &run) {
        // Kept for prepare() and finishOnQuit(), which do nothing without it.
        m_self = run.self;
        // A check that failed at the feed counts as well, so the next automatic attempt waits the
        // full interval.
        if (run.askedFeed) {
            Defaults::shared().setValue(kLastCheck, clock().now());
            emit revisionChanged();
            if (automaticallyChecks())
                scheduleNext(checkIntervalMs);
        }
        checked(run.result, byUser);
    });
}

void SelfUpdater::checked(const SelfUpdate::Check &result, bool byUser)
{
    // Has to come first: prepare() turns away while m_busy is set, and the automatic download
    // below would not start.
    setBusy(false);
    if (result.failure) {
        fail(*result.failure, byUser);
        return;
    }
    m_hasResult = true;
    // Finding no update also drops an earlier find, so prepare() has nothing left to load.
    if (!result.item) {
        m_item.reset();
        m_foundVersion.reset();
        emit resultChanged();
        if (byUser)
            setPhase(Phase::upToDate);
        return;
    }
    m_item = result.item;
    m_foundVersion = SelfUpdate::displayVersion(*result.item);
    emit resultChanged();
    // The question is skipped just for background checks; a user who asked gets to see the find
    // and choose. False means no restart: the update goes in at the next end of the app.
    if (!byUser && automaticallyInstalls()) {
        prepare(false);
        return;
    }
    setPhase(Phase::found);
    showWindow();
}

// The reason is kept and logged in both cases; "tell" decides whether the window shows it or the
// phase quietly returns to idle.
void SelfUpdater::fail(const QString &reason, bool tell)
{
    m_failure = reason;
    qWarning("Selbst-Update: %s", qPrintable(reason));
    if (tell) {
        setPhase(Phase::failed);
        showWindow();
    } else {
        setPhase(Phase::idle);
    }
}

void SelfUpdater::prepare(bool relaunch)
{
    // A wish for a restart sticks: a later prepare(false) does not take it back. A failed download
    // or forgoForRemoval() clears it.
    m_relaunch = m_relaunch || relaunch;
    if (m_staged) {
        if (m_relaunch)
            installNow();
        return;
    }
    if (!m_item || !m_self || m_busy)
        return;
    setBusy(true);
    // A negative value means that the share is not known yet.
    m_progress = -1;
    emit progressChanged();
    setPhase(Phase::downloading);
    const SparkleItem item = *m_item;
    const InstalledApp self = *m_self;
    const SelfUpdate::Settings settings = SelfUpdate::settings();
    QPointer<SelfUpdater> guard(this);
    const UpdateInstaller::DownloadProgress progress = [guard](qint64 received, std::optional<qint64> total) {
        // 5 of 20 MB give 0.25, more than the announced total stays at 1, and a missing or zero
        // total gives -1.
        const double fraction = total && *total > 0 ? std::min(1.0, double(received) / double(*total)) : -1.0;
        // Reports come from the worker, so the change is queued to this object's thread. There the
        // guard is tested again, and a report that arrives after the download phase is dropped.
        QMetaObject::invokeMethod(guard.data(), [guard, fraction] {
            if (guard && guard->m_phase == Phase::downloading) {
                guard->m_progress = fraction;
                emit guard->progressChanged();
            }
        }, Qt::QueuedConnection);
    };
    WaitingWork::run([item, self, settings, progress] {
        QString failure;
        std::optional<SelfUpdate::Staged> staged = SelfUpdate::stage(item, settings, self, progress, &failure);
        return std::make_pair(staged, failure);
    }).then(this, [this](const std::pair<std::optional<SelfUpdate::Staged>, QString> &done) {
        prepared(done.first, done.second);
    });
}

void SelfUpdater::prepared(const std::optional<SelfUpdate::Staged> &staged, const QString &failure)
{
    setBusy(false);
    if (!staged) {
        m_relaunch = false;
        // A failure is shown only while the window is open; a download in the background just
        // leaves a line in the log.
        fail(failure, m_windowShown);
        return;
    }
    m_staged = staged;
    // The update goes in when the app ends, so that end may not turn into
    // background running.
    BackgroundMode::quitAllowed = true;
    if (m_relaunch) {
        installNow();
        return;
    }
    // Opens no window. An update loaded in the background waits in this phase until the app ends
    // or the user asks for updates.
    setPhase(Phase::ready);
}

// Only ends the app; the installation and the restart happen in finishOnQuit(), which reads
// m_relaunch. The environment's terminate goes before the shell's quit, and Qt's own quit is the
// last resort.
void SelfUpdater::installNow()
{
    m_relaunch = true;
    BackgroundMode::quitAllowed = true;
    closeWindow();
    if (m_env.terminate)
        m_env.terminate();
    else if (ShellActions::shared().quit)
        ShellActions::shared().quit();
    else
        QCoreApplication::quit();
}

void SelfUpdater::forgoForRemoval()
{
    // Also withdraws the restart, so finishOnQuit() finds neither an update nor a wish to start
    // again.
    m_relaunch = false;
    if (!m_staged)
        return;
    SelfUpdate::discard(*m_staged);
    m_staged.reset();
}

bool SelfUpdater::finishOnQuit()
{
    if (!m_staged || !m_self)
        return false;
    const SelfUpdate::Staged staged = *m_staged;
    // Cleared before the installation, so a second call finds nothing and does not install twice,
    // even after a failure.
    m_staged.reset();
    if (const std::optional<QString> problem = SelfUpdate::install(staged, *m_self)) {
        m_failure = problem;
        qWarning("Selbst-Update: %s", qPrintable(*problem));
        return false;
    }
    if (m_relaunch) {
        const QString program = SelfUpdate::executableOf(m_self->url);
        // mid(1) leaves out the program name, which execRelaunch() puts first itself. Started as
        // "quorvel --login-item x", the new process gets just "x".
        QStringList arguments = QCoreApplication::arguments().mid(1);
        arguments.removeAll(QStringLiteral("--login-item"));
        if (m_env.relaunch)
            m_env.relaunch(program, arguments);
        else
            execRelaunch(program, arguments);
    }
    // After execRelaunch() this is reached only if the start failed; the update is installed all
    // the same.
    return true;
}

void SelfUpdater::press(int index)
{
    // The index is the position in buttons() for the same phase, so both switches have to change
    // together. In found, 0 restarts after the download, 1 waits for the end of the app, and
    // another index leaves the find for later.
    switch (m_phase) {
    case Phase::found:
        if (index == 0)
            prepare(true);
        else if (index == 1)
            prepare(false);
        else
            closeWindow();
        return;
    case Phase::ready:
        if (index == 0)
            installNow();
        else
            closeWindow();
        return;
    case Phase::upToDate:
    case Phase::failed:
        closeWindow();
        setPhase(Phase::idle);
        return;
    case Phase::idle:
    case Phase::checking:
    case Phase::downloading:
        // The work itself is not stopped: a running check or download goes on without the window.
        closeWindow();
        return;
    }
}

void SelfUpdater::openReleaseNotes()
{
    if (!m_item)
        return;
    // The release notes come first, and the info address stands in when there are none. Only https
    // is opened, so an address from the feed with a scheme such as file: is ignored.
    const std::optional<QUrl> notes = m_item->releaseNotesURL ? m_item->releaseNotesURL : m_item->infoURL;
    if (notes && notes->scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(*notes);
}

bool SelfUpdater::hasReleaseNotes() const
{
    if (!m_item)
        return false;
    // Has to stay the same test as in openReleaseNotes(), or this could promise notes that do not
    // open.
    const std::optional<QUrl> notes = m_item->releaseNotesURL ? m_item->releaseNotesURL : m_item->infoURL;
    return notes && notes->scheme() == QLatin1String("https");
}

QString SelfUpdater::phaseName() const
{
    // The string is the enumerator's own name, so renaming a Phase value changes what readers of
    // this property compare with.
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(m_phase)));
}

QString SelfUpdater::title() const
{
    switch (m_phase) {
    case Phase::idle: return {};
    case Phase::checking: return tr("Suche nach Updates …");
    case Phase::upToDate: return tr("Quorvel ist auf dem neuesten Stand");
    case Phase::found: return tr("Eine neue Version von Quorvel ist da");
    case Phase::downloading: return tr("Update wird geladen …");
    case Phase::ready: return tr("Update bereit");
    case Phase::failed: return tr("Update nicht möglich");
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new phase has no text.
    return {};
}

QString SelfUpdater::message() const
{
    const QString installed = AppInfo::version();
    switch (m_phase) {
    case Phase::idle: return {};
    case Phase::checking: return tr("Der Update-Feed von Quorvel wird gelesen.");
    case Phase::upToDate: return tr("Version %1 ist die neueste verfügbare Version.").arg(installed);
    case Phase::found:
        return tr("Quorvel %1 ist verfügbar – installiert ist Version %2. Das Update wird vor dem Entpacken auf die "
                  "Signatur des Herstellers geprüft.")
            .arg(m_foundVersion.value_or(QString()), installed);
    case Phase::downloading: return tr("Quorvel %1 wird geladen und geprüft.").arg(m_foundVersion.value_or(QString()));
    case Phase::ready:
        // The staged version is named first, as that is the one finishOnQuit() installs.
        return tr("Quorvel %1 ist geladen und geprüft. Es wird beim Beenden installiert – oder jetzt mit einem Neustart.")
            .arg(m_staged ? m_staged->version : m_foundVersion.value_or(QString()));
    case Phase::failed: return m_failure.value_or(QString());
    }
    return {};
}

QStringList SelfUpdater::buttons() const
{
    // The order here is what press() counts by.
    switch (m_phase) {
    case Phase::found:
        return {tr("Installieren und neu starten"), tr("Beim Beenden installieren"), tr("Später")};
    case Phase::ready: return {tr("Jetzt neu starten"), tr("Beim Beenden")};
    case Phase::checking: return {tr("Schließen")};
    case Phase::downloading: return {tr("Im Hintergrund weiter")};
    case Phase::upToDate:
    case Phase::failed:
    case Phase::idle: return {tr("OK")};
    }
    return {};
}

#include "moc_SelfUpdater.cpp"
