// The kit's QML module, linked statically: imported once per compiler run,
// however many of this folder's test files share it.
#pragma once

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvel_KitPlugin)
