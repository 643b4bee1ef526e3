/*
 * Keeps the last known state of the privileged helper and Full Disk Access and turns button keys
 * into the calls that change them. The three helper actions share one busy flag: they set it, emit
 * changed(), let the slow part run as a future and store the answer back in this object. Where a
 * step in the system settings may still be open, a watcher polls and feeds setHelperStatus() or
 * setFullDiskAccess(). refresh() uses the same two setters, which stay quiet when nothing differs.
 */
#include "PermissionSettings.h"

#include "Clock.h"
#include "FullDiskAccess.h"
#include "WaitingWork.h"

#include <QGuiApplication>

#include <memory>

const QString PermissionSettings::registerKey = QStringLiteral("helperRegister");
const QString PermissionSettings::unregisterKey = QStringLiteral("helperUnregister");
const QString PermissionSettings::approvalKey = QStringLiteral("helperApproval");
const QString PermissionSettings::fullDiskAccessKey = QStringLiteral("fullDiskAccess");
const QString PermissionSettings::revealKey = QStringLiteral("revealApp");

// Members are initialised in the order the header declares them. m_helperHeld reads
// m_helperRefusal, so the refusal has to stay declared before it; with no refusal the && skips the
// registration query and held is false.
PermissionSettings::PermissionSettings(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_hasFullDiskAccess(FullDiskAccess::hasAccess())
    , m_helperStatus(Privileged::helperStatus())
    , m_helperRefusal(Privileged::helperRefusal())
    , m_helperHeld(m_helperRefusal && Privileged::helperRegistrationHeld())
    , m_approvalStep(Privileged::approvalStep())
{
    // A grant given in the system settings shows when the user comes back.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
}

PermissionSettings::~PermissionSettings() = default;

QString PermissionSettings::certificateHolder() { return QStringLiteral("PELKAM"); }

// Picks the sentence by status: approvalStep counts for requiresApproval alone and refusal for
// unavailable alone, so an enabled helper reads as active even when a refusal is passed in.
QString PermissionSettings::helperDetail(Privileged::HelperStatus status, const QString &approvalStep,
                                        const std::optional<QString> &refusal)
{
    using S = Privileged::HelperStatus;
    switch (status) {
    case S::enabled:
        return tr("Der Hilfsdienst ist aktiv – macOS fragt nicht mehr nach dem Passwort.");
    case S::requiresApproval:
        if (!approvalStep.isEmpty())
            return tr("Noch ein Schritt: Ein Administrator schaltet den Hilfsdienst ein – im Terminal mit „%1“ oder "
                      "hier mit „Als Administrator einschalten“.")
                .arg(approvalStep);
        return tr("Noch ein Schritt: In den Systemeinstellungen unter „Anmeldeobjekte & Erweiterungen“ › „Im "
                  "Hintergrund erlauben“ den Schalter für Quorvel einschalten (der Eintrag kann auch „%1“ heißen – "
                  "nach dem Zertifikat).")
            .arg(certificateHolder());
    case S::notRegistered:
        return tr("Derzeit fragt macOS bei jedem geschützten Schritt nach dem Admin-Passwort.");
    case S::unavailable:
        if (refusal)
            return *refusal;
        // Without a refusal the case leaves the switch for the general sentence below, which also
        // gives a return value for a status outside the cases.
        break;
    }
    return tr("Der Hilfsdienst fehlt in dieser Version von Quorvel.");
}

// True means that the key belongs to this page, not that something was done: registerKey while
// m_busy is set starts nothing and still returns true.
bool PermissionSettings::trigger(const QString &key)
{
    if (key == registerKey)
        registerHelper();
    else if (key == unregisterKey)
        unregisterHelper();
    else if (key == approvalKey)
        openApprovalSettings();
    else if (key == fullDiskAccessKey)
        openFullDiskAccessSettings();
    else if (key == revealKey)
        revealApp();
    else
        return false;
    return true;
}

void PermissionSettings::registerHelper()
{
    // The flag is shared with approving and unregistering, so a second press on this or another
    // helper button ends here instead of starting an overlapping request.
    if (m_busy)
        return;
    m_helperError.reset();
    m_busy = true;
    emit changed();
    // The service manager and the administrator's step may take their time;
    // the window keeps answering and the button shows that it waits.
    WaitingWork::run(&Privileged::enableHelper).then(this, [this](const Privileged::Enabling &enabling) {
        registered(enabling);
    });
}

void PermissionSettings::registered(const Privileged::Enabling &enabling)
{
    m_busy = false;
    m_helperStatus = enabling.status;
    m_helperError = enabling.failure;
    // Waiting for the user in the system's settings, or for a step that
    // failed and may be given from outside: the page follows the status.
    if (enabling.status == Privileged::HelperStatus::requiresApproval)
        watchApproval();
    emit changed();
}

void PermissionSettings::unregisterHelper()
{
    if (m_busy)
        return;
    m_helperError.reset();
    m_busy = true;
    emit changed();
    using Answer = std::pair<std::optional<QString>, Privileged::HelperStatus>;
    // The status is read where the answer arrives: it asks the service
    // manager too.
    Privileged::unregisterHelper()
        .then([](const std::optional<QString> &error) { return Answer{error, Privileged::helperStatus()}; })
        .then(this, [this](const Answer &answer) {
            m_busy = false;
            m_helperError = answer.first;
            m_helperStatus = answer.second;
            m_helperHeld = m_helperRefusal && Privileged::helperRegistrationHeld();
            emit changed();
        });
}

void PermissionSettings::openApprovalSettings()
{
    if (m_busy)
        return;
    m_helperError.reset();
    m_busy = true;
    emit changed();
    using Answer = std::pair<std::optional<QString>, Privileged::HelperStatus>;
    WaitingWork::run([] {
        const std::optional<QString> failure = Privileged::approveHelper();
        // Read after the approval attempt and still on the worker, so the failure and the status
        // it led to arrive together as one answer.
        return Answer{failure, Privileged::helperStatus()};
    }).then(this, [this](const Answer &answer) { approved(answer.first, answer.second); });
}

void PermissionSettings::approved(const std::optional<QString> &failure, Privileged::HelperStatus status)
{
    m_busy = false;
    m_helperStatus = status;
    m_helperError = failure;
    // Started whatever the status is: if the helper is enabled by now, the first check after 2 s
    // returns false and the watcher ends.
    watchApproval();
    emit changed();
}

void PermissionSettings::openFullDiskAccessSettings()
{
    FullDiskAccess::openSettings();
    watchFullDiskAccess();
}

void PermissionSettings::revealApp() { FullDiskAccess::revealApp(); }

void PermissionSettings::refresh()
{
    setFullDiskAccess(FullDiskAccess::hasAccess());
    setHelperStatus(Privileged::helperStatus());
}

void PermissionSettings::setFullDiskAccess(bool granted)
{
    if (granted == m_hasFullDiskAccess)
        return;
    m_hasFullDiskAccess = granted;
    emit changed();
}

void PermissionSettings::setHelperStatus(Privileged::HelperStatus status)
{
    const std::optional<QString> refusal = Privileged::helperRefusal();
    const bool held = refusal && Privileged::helperRegistrationHeld();
    // The refusal and the held registration can change while the status stays the same, so all
    // three are compared; the status alone would leave an old reason on the page.
    if (status == m_helperStatus && refusal == m_helperRefusal && held == m_helperHeld)
        return;
    m_helperStatus = status;
    m_helperRefusal = refusal;
    m_helperHeld = held;
    emit changed();
}

void PermissionSettings::watchApproval()
{
    watch([this] {
        const Privileged::HelperStatus status = Privileged::helperStatus();
        setHelperStatus(status);
        return status == Privileged::HelperStatus::requiresApproval;
    });
}

void PermissionSettings::watchFullDiskAccess()
{
    watch([this] {
        const bool granted = FullDiskAccess::hasAccess();
        setFullDiskAccess(granted);
        return !granted;
    });
}

void PermissionSettings::watch(std::function<bool()> check)
{
    // Each press starts a watcher of its own; they run side by side and end
    // with the page at the latest.
    auto *timer = new ClockTimer(m_clock, this);
    timer->setInterval(checkIntervalMs);
    ++m_watchers;
    // Captures are const inside the lambda's call operator; behind a shared pointer the count can
    // still be raised from tick to tick.
    auto checks = std::make_shared<int>(0);
    connect(timer, &ClockTimer::timeout, this, [this, timer, checks, check = std::move(check)] {
        // check() runs first, and a false from it ends the watch without counting. Otherwise check
        // 149 gives 149 < 150 and goes on, while check 150 gives 150 < 150 and stops, about 300 s
        // after the start.
        const bool goesOn = check() && ++*checks < maxChecks;
        if (goesOn)
            return;
        timer->stop();
        // The timer is the sender of the signal being handled, so it must not be destroyed right
        // here. deleteLater() waits for the event loop, and stop() keeps further ticks from coming
        // until then.
        timer->deleteLater();
        --m_watchers;
    });
    timer->start();
}

#include "moc_PermissionSettings.cpp"
