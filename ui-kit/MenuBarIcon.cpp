/*
 * Draws the tray image as a black shape and recolours it on request. width() and image() share
 * symbolSize() and markFont(), so the measured width matches the drawn one. icon() runs image()
 * and tinted() once per pixel ratio and collects the results.
 */
#include "MenuBarIcon.h"

#include "Symbols.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace MenuBarIcon {

namespace {

constexpr qreal kHeight = 16;
constexpr qreal kGap = 1.5;
// The icon font's outlines fill about 0.8 of the em: 18 pixels give the ink
// of a 14-point platform symbol, centred in the 16-point image.
constexpr qreal kSymbolPixels = 18;
// Without the symbol the layout keeps a 14 × 14 place for it.
constexpr qreal kMissingSymbol = 14;

QFont markFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // 8.5 of the platform's points (logical pixels), to the whole pixel.
    f.setPixelSize(9);
    f.setBold(true);
    return f;
}

QFont symbolFont()
{
    QFont f(Symbols::family(Symbols::face(QStringLiteral("sparkles"), QStringLiteral("regular"))));
    f.setPixelSize(int(kSymbolPixels));
    return f;
}

QSizeF symbolSize(bool available)
{
    if (!available)
        return {kMissingSymbol, kMissingSymbol};
    const QFontMetricsF m(symbolFont());
    // Measures "sparkles" even for the searching image, so the tray item keeps its width when the
    // symbol changes.
    return {m.horizontalAdvance(Symbols::text(QStringLiteral("sparkles"))), kHeight};
}

} // namespace

qreal width(bool symbolAvailable)
{
    const QFontMetricsF mark(markFont());
    // With no symbol font and a mark 13 wide, this gives 14 + 1.5 + 13 = 28.5.
    return symbolSize(symbolAvailable).width() + kGap + mark.horizontalAdvance(QStringLiteral("QV"));
}

QImage image(bool searching, qreal dpr)
{
    const bool available = Symbols::isFontAvailable();
    const QSizeF sym = symbolSize(available);
    const QFont mark = markFont();
    const QFontMetricsF mm(mark);
    const qreal tw = mm.horizontalAdvance(QStringLiteral("QV"));
    const qreal th = mm.height();
    const qreal w = sym.width() + kGap + tw;

    // Rounds up so that no edge is cut off: a width of 28.5 takes 29 pixels at ratio 1 and 57 at
    // ratio 2.
    QImage img(QSize(int(std::ceil(w * dpr)), int(std::ceil(kHeight * dpr))), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so all drawing below is in points whatever the ratio.
    img.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels; without the fill they would show around the shape.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(Qt::black);
    // Without the font only the mark is drawn, and the symbol's place stays empty.
    if (available) {
        p.setFont(symbolFont());
        const QRectF box(0, (kHeight - sym.height()) / 2, sym.width(), sym.height());
        p.drawText(box, Qt::AlignCenter,
                   Symbols::text(searching ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("sparkles")));
    }
    p.setFont(mark);
    // Half a point below centre (top-left coordinates: +0.5).
    const QRectF textBox(sym.width() + kGap, (kHeight - th) / 2 + 0.5, tw, th);
    // For a text height of 11 the box starts at (16 − 11) / 2 + 0.5 = 3.
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("QV"));
    p.end();
    return img;
}

QImage tinted(const QImage &templateImage, const QColor &color)
{
    QImage out = templateImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn keeps the alpha of the shape and takes the colour from the fill, so smooth edges
    // stay smooth and transparent parts stay empty. A translucent colour thins the shape further.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    p.end();
    out.setDevicePixelRatio(templateImage.devicePixelRatio());
    return out;
}

QIcon icon(bool searching, const QColor &color)
{
    QIcon result;
    // Holds both a normal and a double-density pixmap, so QIcon can pick the one that suits the
    // screen.
    for (qreal dpr : {1.0, 2.0})
        result.addPixmap(QPixmap::fromImage(tinted(image(searching, dpr), color)));
    return result;
}

} // namespace MenuBarIcon
