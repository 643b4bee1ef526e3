// The helper's registration, its approval and the one-time offer to set it
// up: the part of the privileged client that the permissions page and the
// offer before a password prompt drive.
#include "Privileged.h"

#include "Defaults.h"
#include "Paths.h"
#include "PrivilegedDetail.h"
#include "PrivilegedShellCommand.h"
#include "Shell.h"
#include "ToolTable.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Privileged {

namespace {

const QString dismissedKey = QStringLiteral("helperPromptDismissed");

QString approvalFailedText(const QString &why)
{
    return QCoreApplication::translate("Privileged", "Der Hilfsdienst ist angemeldet, aber nicht eingeschaltet: %1 Quorvel fragt weiterhin nach "
                                                     "dem Passwort.")
        .arg(why);
}
// A step that ran and failed: its own text (or its status) after the step.
QString stepFailedText(const QString &shown, const QString &error, int status)
{
    const QString detail = error.trimmed().isEmpty() ? QString::number(status) : error.trimmed();
    return QCoreApplication::translate("Privileged", "„%1“ ist fehlgeschlagen (%2).").arg(shown, detail);
}

// One offer at a time, until its answer is through; callers waiting for
// the answer hear its end.
std::atomic<bool> offerShowing{false};
std::mutex offerLock;
std::condition_variable offerEnded;
std::atomic<bool> noPrompt{false};
std::atomic<bool> ending{false};

void endOffer()
{
    {
        std::lock_guard<std::mutex> hold(offerLock);
        offerShowing = false;
    }
    offerEnded.notify_all();
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool dismissed()
{
    return Defaults::shared().value(dismissedKey).toBool();
}

} // namespace

HelperStatusNotice &HelperStatusNotice::shared()
{
    // It lives on the GUI thread whichever thread asks first.
    static HelperStatusNotice *notice = [] {
        auto *made = new HelperStatusNotice;
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *notice;
}

void HelperStatusNotice::announce()
{
    HelperStatusNotice *notice = &shared();
    if (notice->thread() == QThread::currentThread())
        emit notice->mayHaveChanged();
    else
        QMetaObject::invokeMethod(notice, [notice] { emit notice->mayHaveChanged(); }, Qt::QueuedConnection);
}

QString approvalStep()
{
    return detail::registration(environment())->approvalStep().shown;
}

namespace {
std::optional<QString> approveHelperNow();
} // namespace

std::optional<QString> approveHelper()
{
    const std::optional<QString> failure = approveHelperNow();
    HelperStatusNotice::announce();
    return failure;
}

namespace {
std::optional<QString> approveHelperNow()
{
    const Environment env = environment();
    const std::shared_ptr<ServiceRegistration> reg = detail::registration(env);
    // Enabling would have root run what a user could change.
    if (const std::optional<QString> why = reg->refusal())
        return why;
    if (reg->openApprovalSettings())
        return std::nullopt;
    const ServiceRegistration::ApprovalStep step = reg->approvalStep();
    if (step.isEmpty())
        return approvalFailedText(
            QCoreApplication::translate("Privileged", "Auf diesem System gibt es keinen Schritt, der ihn einschaltet."));
    if (Paths::systemRoot() != QLatin1String("/")) {
        // The service manager of a root of its own is that root's stand-in:
        // the step needs no administrator and reaches nothing of the machine.
        const Shell::Result r = Shell::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), step.commandLine}, 120);
        if (r.status == 0)
            return std::nullopt;
        return approvalFailedText(stepFailedText(step.shown, r.error, r.status));
    }
    // As the operations' lines: the step's own status on standard output, so
    // that any other status is the prompt tool's.
    const QString line = QLatin1String("{ ") + step.commandLine
        + QLatin1String(" ; } >&2; echo \"quorvel-step 0 $?\"; exit 0");
    const AdminPrompt::Result run =
        AdminPrompt::run(line, QCoreApplication::translate("Privileged", "Quorvel möchte seinen Hilfsdienst einschalten."),
                         promptTimeoutSeconds, detail::promptRunner(env));
    if (run.verdict == AdminPrompt::Verdict::cancelled)
        return cancelledText();
    const std::optional<int> status = stepStatuses(run.output, 1).constFirst();
    if (!status) {
        qWarning("Privileged: administrator prompt failed (%d): %s", run.status, qUtf8Printable(run.error.trimmed()));
        return approvalFailedText(detail::promptWhy(run, AdminPrompt::invocation(QString(), QString()).tool));
    }
    if (*status != 0)
        return approvalFailedText(stepFailedText(step.shown, run.error, *status));
    return std::nullopt;
}
} // namespace

Enabling enableHelper()
{
    const std::shared_ptr<ServiceRegistration> reg = detail::registration(environment());
    if (const std::optional<QString> why = reg->refusal()) {
        HelperStatusNotice::announce();
        return {HelperStatus::unavailable, why};
    }
    const std::optional<QString> error = reg->registerService();
    Enabling result{helperStatus(), std::nullopt};
    if (result.status == HelperStatus::requiresApproval) {
        // A held registration error is dropped: the registration is there,
        // only the approval is missing.
        result.failure = approveHelper();
        const bool ranStep = !reg->approvalStep().isEmpty();
        result.status = helperStatus();
        if (!result.failure && ranStep && result.status != HelperStatus::enabled)
            result.failure = approvalFailedText(
                QCoreApplication::translate("Privileged", "Der Dienst gilt danach noch nicht als eingeschaltet."));
        // approveHelper() has told the listeners.
        return result;
    } else if (result.status != HelperStatus::enabled) {
        const QString reason = error ? *error
                                     : QCoreApplication::translate("Privileged", "Status: %1")
                                           .arg(QLatin1String(QMetaEnum::fromType<HelperStatus>().valueToKey(int(result.status))));
        qInfo("Privileged: registering the helper failed: %s", qUtf8Printable(reason));
        result.failure = registrationFailedText(reason);
    }
    HelperStatusNotice::announce();
    return result;
}

OfferTexts offerTexts()
{
    return {
        QCoreApplication::translate("Privileged", "Künftig ohne Passwort-Abfrage?"),
        QCoreApplication::translate("Privileged", "macOS fragt für diesen Schritt nach dem Admin-Passwort. Einmal freigegeben, erledigt ein kleiner, "
           "geprüfter Hilfsdienst von Quorvel solche Schritte künftig ohne Abfrage – das Passwort wird nie "
           "gespeichert.")
            + QLatin1String("\n\n")
            + (detail::promptKnownMissing(environment())
                   ? QCoreApplication::translate("Privileged", "Auf diesem System gibt es keine Passwortabfrage: Dieser "
                                                               "Schritt läuft erst, wenn der Hilfsdienst freigegeben ist.")
                   : QCoreApplication::translate("Privileged", "Dieser Schritt läuft noch mit Passwort.")),
        QCoreApplication::translate("Privileged", "Einmal freigeben"),
        QCoreApplication::translate("Privileged", "Später"),
        QCoreApplication::translate("Privileged", "Nicht mehr fragen"),
    };
}

QString registrationFailedText(const QString &reason)
{
    return QCoreApplication::translate("Privileged", "Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: %1. Quorvel "
                                                     "fragt weiterhin nach dem Passwort.")
        .arg(reason);
}

std::optional<Notice> offerNotice(const Enabling &enabling)
{
    if (enabling.failure)
        return Notice{QCoreApplication::translate("Privileged", "Freigabe fehlgeschlagen"), *enabling.failure};
    if (enabling.status == HelperStatus::enabled)
        return Notice{QCoreApplication::translate("Privileged", "Hilfsdienst freigegeben"),
                      QCoreApplication::translate("Privileged", "Ab jetzt erledigt der Hilfsdienst von Quorvel die Schritte mit "
                                                                "Administratorrechten ohne Passwort-Abfrage.")};
    return std::nullopt;
}

void answerOffer(OfferAnswer answer, const std::function<void()> &done)
{
    switch (answer) {
    case OfferAnswer::allow: {
        // The service manager and the administrator's step may both take
        // their time: never on the GUI thread.
        QCoreApplication *app = QCoreApplication::instance();
        WaitingWork::run(&enableHelper).then(app, [done](const Enabling &enabling) {
            const bool answered = !enabling.failure
                && (enabling.status == HelperStatus::enabled || enabling.status == HelperStatus::requiresApproval);
            if (answered)
                Defaults::shared().setValue(dismissedKey, true);
            if (const std::optional<Notice> notice = offerNotice(enabling)) {
                if (const FailureNotice tell = environment().failureNotice)
                    tell(notice->title, notice->text);
            }
            if (done)
                done();
        });
        return;
    }
    case OfferAnswer::later:
        break;
    case OfferAnswer::never:
        Defaults::shared().setValue(dismissedKey, true);
        break;
    }
    if (done)
        done();
}

void offerHelperIfNeeded()
{
    if (ending || !helperIsBundled() || helperRefusal() || helperStatus() == HelperStatus::enabled || dismissed())
        return;
    const OfferPresenter presenter = environment().offerPresenter;
    QCoreApplication *app = QCoreApplication::instance();
    if (!presenter || !app)
        return;
    // One offer at a time: a second privileged call while it is open does not
    // stack another alert.
    if (offerShowing.exchange(true))
        return;
    auto show = [presenter] {
        if (ending || dismissed()) {
            endOffer();
            return;
        }
        // Still "showing" until "Einmal freigeben" is through: no second
        // offer meanwhile.
        presenter([](OfferAnswer answer) { answerOffer(answer, [] { endOffer(); }); });
    };
    if (onGuiThread())
        show();
    else
        // Never wait here for the GUI thread: it may itself be waiting for us.
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

namespace detail {

bool noPromptHere(const AdminPrompt::Result &run)
{
    using K = AdminPrompt::FailureKind;
    const K kind = AdminPrompt::failureKind(run.status, run.error);
    return kind == K::notStarted || kind == K::noAgent || kind == K::noAuthority;
}

void noteNoPrompt() { noPrompt = true; }

void forgetNoPrompt() { noPrompt = false; }

bool promptKnownMissing(const Environment &env)
{
    if (noPrompt)
        return true;
    if (env.promptRunner)
        return false;
    const QString tool = AdminPrompt::invocation(QString(), QString()).tool;
    if (ToolTable::resolve(tool).isEmpty())
        return true;
#if !defined(__APPLE__)
    // pkexec asks polkit over the system bus; without one it ends at once.
    QString bus = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (bus.isEmpty())
        bus = QStringLiteral("unix:path=/run/dbus/system_bus_socket");
    static const QLatin1String pathForm("unix:path=");
    if (bus.startsWith(pathForm) && !bus.contains(QLatin1Char(','))
        && !QFileInfo::exists(bus.mid(pathForm.size())))
        return true;
#endif
    return false;
}

bool awaitOffer()
{
    if (onGuiThread())
        return false;
    WaitingWork::checkNotShared("the helper offer");
    offerHelperIfNeeded();
    std::unique_lock<std::mutex> hold(offerLock);
    if (!offerShowing)
        return false;
    // As long as a password prompt would wait for the user.
    offerEnded.wait_for(hold, std::chrono::seconds(qint64(promptTimeoutSeconds)), [] { return !offerShowing || ending; });
    return true;
}

bool appEnding() { return ending; }

void forgetAppEnding() { ending = false; }

} // namespace detail

void endOffersAtQuit()
{
    // Under the lock: a step that is about to wait sees it, or is woken.
    {
        std::lock_guard<std::mutex> hold(offerLock);
        ending = true;
        offerShowing = false;
    }
    offerEnded.notify_all();
}
} // namespace Privileged
