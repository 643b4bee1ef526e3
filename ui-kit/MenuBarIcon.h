#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The image of the app's menu-bar (tray) item: a symbol and the short mark
// "QV". It is a template: only its shape counts (black on transparent); the
// tray colours it for its own appearance with tinted().
namespace MenuBarIcon {

// "arrow.triangle.2.circlepath" while an update check runs, else "sparkles";
// 16 points high, drawn at `devicePixelRatio`.
QImage image(bool searching, qreal devicePixelRatio = 2.0);

// Width of the image in points for the given symbol font availability
// (exposed so the layout rule can be checked).
qreal width(bool symbolAvailable);

// The template recoloured, e.g. white for a dark panel.
QImage tinted(const QImage &templateImage, const QColor &color);
QIcon icon(bool searching, const QColor &color);

} // namespace MenuBarIcon
