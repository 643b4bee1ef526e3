#pragma once

#include <QString>

// The system's named alert sounds ("Glass", "Basso"). On Linux the
// freedesktop sound theme's counterpart is played through paplay when a
// sound server answers; without one (or without the tool or the theme) it
// stays silent. Never blocks: the player runs detached.
namespace SystemSound {

// The freedesktop theme name for a macOS sound name (empty when unknown).
QString themeName(const QString &macName);

// Starts the sound; false when it stays silent.
bool play(const QString &macName);

} // namespace SystemSound
