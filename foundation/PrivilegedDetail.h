#pragma once

#include "Privileged.h"

#include <memory>

// What the privileged client's two files share: the registration in force,
// the prompt tool's runner and why a prompt ran nothing. Not for callers.
namespace Privileged::detail {

// The environment's registration, else the helper's systemd units — on a
// system root of its own the status record under it, unless the root holds a
// service manager of its own.
std::shared_ptr<ServiceRegistration> registration(const Environment &env);
// The policy the password way holds its operations to: the environment's,
// else the app's user's.
std::optional<HelperPolicy> passwordPolicy(const Environment &env);
// The environment's prompt runner, else the prompt tool through Shell.
AdminPrompt::Runner promptRunner(const Environment &env);
// Why the prompt ran nothing (German, a whole sentence); `tool` names the
// prompt tool for a start that failed.
QString promptWhy(const AdminPrompt::Result &run, const QString &tool);

// The prompt ran nothing because this system has none (no prompt tool, no
// polkit, nobody to show the dialog); from then on the offer says so.
bool noPromptHere(const AdminPrompt::Result &run);
void noteNoPrompt();
void forgetNoPrompt();
// Known from an earlier prompt, or, for the real prompt tool (no runner of
// the environment's own), seen beforehand: the tool is missing, or polkit
// cannot be reached because there is no system bus.
bool promptKnownMissing(const Environment &env);
// Off the GUI thread, before or after a prompt that this system lacks: hands
// the offer over when its conditions hold (or finds one open) and waits until
// it is answered, "Einmal freigeben" through. False when no offer was open.
bool awaitOffer();
// endOffersAtQuit() was called; tests forget it again.
bool appEnding();
void forgetAppEnding();

} // namespace Privileged::detail
