#pragma once

#include "LoginItem.h"

class Defaults;

namespace LoginItem {

// Once per installation: registers the login item after the first start,
// unless the application runs from a mounted volume ("/Volumes/…"), in which
// case the next start tries again. A later start never switches it back on.
void applyDefaultOnce();
void applyDefaultOnce(Defaults &defaults, const QString &bundlePath);

} // namespace LoginItem
