#pragma once

#include <QColor>
#include <QImage>

// The tray's symbol: the app's sparkle (or, while an update check runs, two
// circling arrows) as a plain silhouette in one colour, drawn for the exact
// pixel size the panel shows, so that 16, 22 and 24 pixels stay crisp.
namespace TraySymbol {

// `pixels` × `pixels`, transparent around the shape, every inked pixel in `tint`.
QImage image(int pixels, bool searching, const QColor &tint);

} // namespace TraySymbol
