#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

#include <QPainterPath>

// Where the tooltip bubble goes, in the platform's screen coordinates (y grows
// upwards). The bubble view carries a transparent margin on every side in
// which its shadow is drawn; the visible bubble lies that far inside the frame.
// Without a compositor to show through it, the margin is 0 and the window
// takes the bubble's own shape.
namespace TooltipGeometry {

inline constexpr qreal margin = 20;        // transparent margin around the bubble
inline constexpr qreal anchorGap = 4;      // between the anchor and the visible bubble
inline constexpr qreal screenInset = 6;    // between the visible bubble and the screen sides
inline constexpr qreal arrowEdgeInset = 32; // arrow tip to the view's side edges (12 + margin)
inline constexpr qreal maxTextWidth = 300;
inline constexpr qreal arrowWidth = 12;
inline constexpr qreal arrowHeight = 6;
inline constexpr qreal bodyRadius = 7;

// The width of the text column for a text measured `measuredWidth` wide on one line.
qreal textWidth(qreal measuredWidth);

struct Placement
{
    QRectF frame;  // the panel frame, margin included
    qreal arrowX = 0; // arrow tip from the left edge of the whole view
    bool arrowOnTop = true;
    bool operator==(const Placement &) const = default;
};

// Below the anchor when it fits above the visible frame's lower edge, else
// above it; centred on the anchor but kept 6 pt from the visible frame's
// sides; the arrow points at the anchor's centre and stays 12 pt inside the
// bubble's sides. Nothing for a measured size of zero.
std::optional<Placement> place(const QRectF &anchor, const QRectF &visible, const QSizeF &measured,
                               qreal margin = TooltipGeometry::margin);

// The outline of a bubble of `size` without margin (body and arrow, in the
// view's coordinates, y down): the shape of a window without see-through parts.
QPainterPath shape(const QSizeF &size, qreal arrowX, bool arrowOnTop);

} // namespace TooltipGeometry
