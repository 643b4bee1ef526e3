#pragma once

#include "AdminPrompt.h"
#include "HelperConnection.h"
#include "HelperPolicy.h"
#include "PrivilegedWire.h"
#include "ServiceRegistration.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The app's side of every operation that needs administrator rights: through
// the privileged helper when it is registered and approved, else as one
// command line under the administrator prompt. Blocking calls (perform,
// require, registerHelper) run off the GUI thread.
namespace Privileged {
Q_NAMESPACE

enum class HelperStatus {
    enabled,          // registered and approved
    requiresApproval, // registered, waiting for the user's approval
    notRegistered,
    unavailable,      // the app does not carry the helper, or no service manager
};
Q_ENUM_NS(HelperStatus)

// A failure of the privileged call as a whole; `message` is localized and
// shown as it is.
struct Failure
{
    QString message;
    bool cancelled = false; // the user dismissed the password prompt
    bool operator==(const Failure &) const = default;
};

// One entry per operation, in op order: nullopt = done, a text = why not
// (localized).
using Results = QList<std::optional<QString>>;

struct Outcome
{
    Results results;                // empty when `failure` is set
    std::optional<Failure> failure; // the prompt way failed as a whole
    // Operations whose result is a mount that stays, on either way: a mount
    // point at or below the target before it began (the target stays whole),
    // or one its walk met and left where it is (what else it could take
    // went). Their result is the German reason.
    QList<qsizetype> kept = {};
    bool operator==(const Outcome &) const = default;
};

// Runs the operations; see Outcome. An empty list returns at once.
Outcome perform(const QList<PrivilegedOp> &ops, bool stopOnError, const QString &prompt);
// All or nothing: stops at the first failing operation and returns it as the
// failure; nullopt when every operation is done.
std::optional<Failure> require(const QList<PrivilegedOp> &ops, const QString &prompt);

// The identity of the item at `path` itself (a final link is not followed),
// for a move that must take only that item; nullopt when nothing is there.
std::optional<PrivilegedOp::Identity> identityOf(const QString &path);

// The message of every step the user cancelled at the password prompt; the
// one text screens compare with to tell a cancel from a failure.
QString cancelledText();

HelperStatus helperStatus();
// The app runs from a bundle that carries the helper: Contents/MacOS/QuorvelHelper
// and, in Contents/Library/LaunchDaemons, its launchd description and the
// systemd units that register it on Linux (cmake/QuorvelBundle.cmake).
bool helperIsBundled();
// Why the bundle's helper cannot be set up from here (German, one sentence):
// registering it would have root run or read a program or unit that
// someone besides root could change (ServiceRegistration::refusal). The
// status is then `unavailable`, no offer comes, and registering and
// approving refuse. nullopt when nothing is in the way, also where the
// bundle carries no helper.
std::optional<QString> helperRefusal();
// The service manager holds a registration of the helper (enabled or waiting
// for approval), whether or not this bundle may be registered: what
// "Entfernen" and the app's removal withdraw.
bool helperRegistrationHeld();
// nullopt on success, else the service manager's error text.
std::optional<QString> registerHelper();
QFuture<std::optional<QString>> unregisterHelper();
// The administrator's step that approves the registered helper where no
// settings page does (Linux: "systemctl enable --now
// com.pelkam.Quorvel.Helper.socket"), as the user would type it; empty where
// the system's own settings approve it.
QString approvalStep();
// Moves a registration that waits for approval on: shows the system's
// approval settings where there are some; else runs the administrator's step
// under the administrator prompt — on a system root of its own directly, as
// the service manager there is the root's stand-in. Blocks (the prompt waits
// for the user): call it off the GUI thread. nullopt when the step ran or the
// settings show, else the German reason.
std::optional<QString> approveHelper();

// What "Einmal freigeben" came to: the helper's status afterwards and, when
// the helper is not enabled by it, why (German, a whole sentence).
struct Enabling
{
    HelperStatus status = HelperStatus::notRegistered;
    std::optional<QString> failure;
    bool operator==(const Enabling &) const = default;
};
// Registers the helper and, when the registration then waits for approval,
// approves it (approveHelper). Blocks: call it off the GUI thread.
Enabling enableHelper();

// Offers, once until answered for good, to approve the helper so that later
// steps need no password. Shown on the GUI thread; a caller on another thread
// hands it over and goes on without waiting for the answer.
void offerHelperIfNeeded();

enum class OfferAnswer { allow, later, never };
Q_ENUM_NS(OfferAnswer)

struct OfferTexts
{
    QString message;
    QString informative;
    QString allow;
    QString later;
    QString never;
};
OfferTexts offerTexts();
// Does what the chosen button stands for (GUI thread). "Einmal freigeben"
// registers and approves the helper off the GUI thread (enableHelper), then
// tells the user through the failure notice how that went, a success too,
// and calls `done`. It counts as answered only when the helper is enabled
// or waits in the system's approval settings: otherwise nothing is stored
// and the offer comes again before the next password prompt. The other
// answers call `done` at once.
void answerOffer(OfferAnswer answer, const std::function<void()> &done = {});

// What the notice says after "Einmal freigeben": a title and a text;
// nullopt when the system's approval settings opened and speak for
// themselves.
struct Notice
{
    QString title;
    QString text;
    bool operator==(const Notice &) const = default;
};
std::optional<Notice> offerNotice(const Enabling &enabling);

// "Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: <reason>. …"
QString registrationFailedText(const QString &reason);

// Shows the offer (an alert with the application's icon and the three buttons
// of offerTexts(), the application activated first) and calls `answer` once
// with the user's choice. Installed by the app's window layer.
using OfferPresenter = std::function<void(std::function<void(OfferAnswer)> answer)>;
// Tells the user how the offer's "Einmal freigeben" went (an alert with one
// button); installed by the app's window layer next to the presenter.
using FailureNotice = std::function<void(const QString &message, const QString &information)>;

// What the client talks to. Defaults: the app's bundle, the helper's systemd
// units (service and socket) — on a system root of its own the status record
// under that root, unless the root holds a service manager of its own —, its
// socket with a root peer, the app's user's policy, the prompt tool through
// Shell, and no offer presenter (no offer shown) or failure notice.
struct Environment
{
    QString bundlePath;
    std::shared_ptr<ServiceRegistration> registration;
    HelperConnection::Options helper;
    std::function<std::optional<HelperPolicy>()> policy;
    AdminPrompt::Runner promptRunner;
    OfferPresenter offerPresenter;
    FailureNotice failureNotice;
    // The program the password way runs as root for a walking step (see
    // PrivilegedShellCommand.h); empty: the bundle's QuorvelHelper.
    QString helperProgram = {};
    // The helper is the app's own child, running as the app's user (the demo
    // Mac's, DemoHelper), and the service manager the root's stand-in: root
    // runs nothing of the registration, so its files are not judged. Counts
    // only on a system root of its own.
    bool helperRunsAsApp = false;
};
Environment environment();
void setEnvironment(const Environment &environment);
void setOfferPresenter(const OfferPresenter &presenter);
void setFailureNotice(const FailureNotice &notice);
// The app is ending: an offer still open is over unanswered, a step waiting
// for it ends as cancelled without a prompt, and no offer comes any more.
// Else that step's worker, and the app's end with it (which waits for its
// workers), would wait for an answer no window can give.
void endOffersAtQuit();

// The application bundle ("…/Quorvel.app"); empty when the app does not run
// from one.
QString bundlePath();

// Time-out of the administrator prompt.
inline constexpr double promptTimeoutSeconds = 1800.0;

// Tells whoever shows whether a step will ask for the password that the
// helper's status may have changed: after "Einmal freigeben" (the offer's or
// the permissions page's), an approval and a removal. The signal comes on
// the GUI thread; listeners read the status afresh.
class HelperStatusNotice : public QObject
{
    Q_OBJECT
public:
    static HelperStatusNotice &shared();
    // Any thread.
    static void announce();
signals:
    void mayHaveChanged();
};

} // namespace Privileged
