#pragma once

#include "InstallStep.h"

#include <QString>

#include <functional>
#include <optional>

namespace UpdateInstaller {

// Puts the new bundle in the place of the installed one; the installed one
// goes to the Trash only once the new one lies complete next to it, and comes
// back when the last move fails. Directly where the user may write the bundle
// and its folder, else through the helper (one stage at a time) or one
// administrator command. The new bundle belongs to the caller's work folder
// and may be moved rather than copied. Blocks (copies, helper, prompt): call
// it off the GUI thread. None on success, with `trashed` set to where the
// previous version now lies. `stillExpected` is asked right before the
// installed bundle is moved aside: an error there ends the replacement with
// that error and nothing changed.
using StillExpected = std::function<std::optional<InstallError>()>;
std::optional<InstallError> replace(const QString &installed, const QString &newApp, const QString &appName,
                                    std::optional<QString> *trashed, const StillExpected &stillExpected = {});

// "Quorvel möchte „<appName>“ aktualisieren. Dafür sind Administratorrechte nötig."
QString replacePrompt(const QString &appName);

} // namespace UpdateInstaller
