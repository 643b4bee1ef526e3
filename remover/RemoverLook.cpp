/*
 * Turns a system palette into one of four tones, a tone into a set of colours, and those colours
 * into a palette and two style sheets. toneOf() and colors() only compute; apply() changes the
 * widgets. A palette written by apply() reads back through toneOf() as the same tone, because the
 * paper keeps its side of the lightness limit and the placeholder equals the text only in high
 * contrast.
 */
#include "RemoverLook.h"

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace RemoverLook {

Tone toneOf(const QPalette &system)
{
    // Lightness runs from 0 to 255. The dark paper 0x0C1117 comes to about 17 and the light paper
    // 0xF5F7FA to about 247, both far from the limit.
    const bool dark = system.color(QPalette::Window).lightness() < 128;
    const bool contrast = system.color(QPalette::PlaceholderText) == system.color(QPalette::WindowText);
    if (contrast)
        return dark ? Tone::contrastDark : Tone::contrastLight;
    return dark ? Tone::dark : Tone::light;
}

Colors colors(Tone tone)
{
    const bool dark = tone == Tone::dark || tone == Tone::contrastDark;
    const bool contrast = tone == Tone::contrastLight || tone == Tone::contrastDark;
    Colors c;
    c.paper = QColor(dark ? 0x0C1117 : 0xF5F7FA);
    c.ink = QColor(dark ? 0xEDF1F5 : 0x10151B);
    c.neutralTint = QColor(dark ? 0x222B35 : 0xEEF1F4);
    // In high contrast the accent and the border are the same on light and dark paper; only the
    // secondary text still follows the paper.
    if (contrast) {
        c.secondaryText = QColor(dark ? 0xD5DEE8 : 0x3A444E);
        c.accentSolid = QColor(0x1B4E7E);
        c.accentSolidHover = QColor(0x1F5A8F);
        c.cardBorder = QColor(0x7A8794);
    } else {
        c.secondaryText = QColor(dark ? 0xB3BFCC : 0x56626F);
        c.accentSolid = QColor(0x2569A7);
        c.accentSolidHover = QColor(0x276EAF);
        c.cardBorder = QColor(dark ? 0x33414F : 0xC5CDD6);
    }
    return c;
}

void apply(QWidget *window, QProgressBar *bar, QPushButton *ok, Tone tone)
{
    const Colors c = colors(tone);
    const bool contrast = tone == Tone::contrastLight || tone == Tone::contrastDark;
    QPalette p = window->palette();
    // All three groups are set, so the colours do not shift when the window loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c.paper);
        p.setColor(group, QPalette::Base, c.paper);
        p.setColor(group, QPalette::WindowText, c.ink);
        p.setColor(group, QPalette::Text, c.ink);
        // Secondary text is the placeholder colour; in high contrast it is the text's own.
        p.setColor(group, QPalette::PlaceholderText, contrast ? c.ink : c.secondaryText);
    }
    // A changed palette sends the window a PaletteChange event at once. A window that calls this
    // from its own change handler has to guard against re-entry.
    window->setPalette(p);
    window->setAutoFillBackground(true);

    // The app's bar: a capsule track with the accent fill.
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                                      "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                           .arg(c.neutralTint.name(), c.accentSolid.name()));
    // The app's main button: filled, rounded, white bold label; faded while
    // it cannot be pressed yet.
    QColor faded = c.accentSolid;
    faded.setAlphaF(0.45);
    // The faded colour is written as HexArgb because the plain name() drops the alpha: 0x2569A7 at
    // 0.45 becomes "#732569a7".
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 9px;"
                                     " padding: 0 16px; min-height: 34px; font-weight: bold; }"
                                     "QPushButton:hover { background: %2; }"
                                     "QPushButton:disabled { background: %3; color: rgba(255, 255, 255, 0.75); }")
                          .arg(c.accentSolid.name(), c.accentSolidHover.name(), faded.name(QColor::HexArgb)));
}

} // namespace RemoverLook
