#pragma once

#include "Privileged.h"

// The helper offer as an application-modal alert with the app's icon and the
// three answers; the answer arrives once, when the alert closes.
namespace OfferDialog {
void present(std::function<void(Privileged::OfferAnswer)> answer);
}
