#pragma once

#include <QString>

class QWidget;

// The app's rounded typeface for the remover's window: the two faces the app
// ships (resources/fonts), built into the remover, which carries everything
// it needs. GUI thread.
namespace RemoverFont {

// The family of the shipped faces once registered (once per process); empty
// when they could not be loaded, and the window keeps the system's font.
QString family();

// Gives `window` (and so every label and button in it) the rounded family at
// the size the app sets its body text in.
void apply(QWidget *window);

} // namespace RemoverFont
