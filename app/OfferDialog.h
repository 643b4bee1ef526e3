#pragma once

#include "KitAlert.h"
#include "Privileged.h"

// The helper offer as the kit's application-modal alert with the app's icon
// and the three answers; Escape and closing mean "Später". The answer arrives
// once, when the alert closes; open panels (the tray panel with its process
// card) stay open meanwhile.
namespace OfferDialog {
KitAlert::Alert alert();
// The answer a button index of alert() stands for.
Privileged::OfferAnswer answerFor(int index);
void present(std::function<void(Privileged::OfferAnswer)> answer);
// Tells that "Einmal freigeben" did not register the helper: the kit's alert
// with the same icon and one "OK".
void tellFailure(const QString &message, const QString &information);
}
