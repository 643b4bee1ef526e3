#pragma once

#include <QColor>
#include <QPalette>

class QProgressBar;
class QPushButton;
class QWidget;

// The app's look for the remover's own widgets: the window on the app's
// paper with its ink, the step bar as the app's capsule bar and OK as its
// filled main button. The remover runs without the app's interface kit, so
// it carries the kit's colours for these few parts (the same values as the
// kit's theme, in light, dark and both high contrasts).
namespace RemoverLook {

enum class Tone { light, dark, contrastLight, contrastDark };

struct Colors
{
    QColor paper;
    QColor ink;
    QColor secondaryText;
    QColor accentSolid;
    QColor accentSolidHover;
    QColor neutralTint;
    QColor cardBorder;
};

// The tone the system palette asks for: dark by its window colour, high
// contrast where it draws secondary text as plainly as text.
Tone toneOf(const QPalette &system);
Colors colors(Tone tone);

// Gives `window` and its bar and button the app's look in `tone`.
void apply(QWidget *window, QProgressBar *bar, QPushButton *ok, Tone tone);

} // namespace RemoverLook
