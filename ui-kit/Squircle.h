#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The app's one rounded shape: a rectangle with continuous (smooth,
// superellipse-like) corners of `radius`, laid into the item's rectangle
// shrunk by `inset` on every side. It fills, draws a border inside its edge
// and can cast a soft glow; the glow needs room, so a glowing squircle is
// made larger than the shape and given a matching inset. Squircles of one
// look and size share one picture per window: a list of a thousand rows
// with the same button paints it once.
class Squircle : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY shapeChanged FINAL)
    // Radius of half the shorter side: a capsule with continuous ends.
    Q_PROPERTY(bool capsule READ capsule WRITE setCapsule NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal glowRadius READ glowRadius WRITE setGlowRadius NOTIFY shapeChanged FINAL)
    // A one-line label painted into the same picture, centred between
    // `textPadding` on either side: a long list of equal buttons and badges
    // draws one picture each instead of a shape and a text. With a
    // `minimumPixelSize` a label too long shrinks to it before it is cut off
    // at the end.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal textPadding READ textPadding WRITE setTextPadding NOTIFY shapeChanged FINAL)
    Q_PROPERTY(int minimumPixelSize READ minimumPixelSize WRITE setMinimumPixelSize NOTIFY shapeChanged FINAL)

public:
    explicit Squircle(QQuickItem *parent = nullptr);

    // The outline of a squircle in `rect`. Radii too large for the rectangle
    // are reduced; a radius of half the shorter side or more gives a capsule.
    static QPainterPath path(const QRectF &rect, qreal radius);
    static bool shapeContains(const QRectF &rect, qreal radius, const QPointF &point);

    qreal radius() const { return m_radius; }
    void setRadius(qreal r);
    qreal inset() const { return m_inset; }
    void setInset(qreal i);
    bool capsule() const { return m_capsule; }
    void setCapsule(bool c);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal w);
    QColor glowColor() const { return m_glowColor; }
    void setGlowColor(const QColor &c);
    qreal glowRadius() const { return m_glowRadius; }
    void setGlowRadius(qreal r);
    QString text() const { return m_text; }
    void setText(const QString &t);
    QFont font() const { return m_font; }
    void setFont(const QFont &f);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c);
    qreal textPadding() const { return m_textPadding; }
    void setTextPadding(qreal p);
    int minimumPixelSize() const { return m_minimumPixelSize; }
    void setMinimumPixelSize(int s);

    // The label as it is painted in `width`: the font, shrunk where allowed
    // and needed, and the text, cut off at the end where it still does not fit.
    static std::pair<QFont, QString> fittedLabel(const QString &text, const QFont &font, qreal width,
                                                 int minimumPixelSize);

    // Draws the shape into an item-sized picture.
    void paint(QPainter *painter) const;
    // Draws the shape as it looks at `size` with `radius` (a capsule keeps
    // the radius of its real size).
    void paint(QPainter *painter, const QSizeF &size, qreal radius, qreal dpr) const;
    // Nothing to draw below one pixel: a shape growing from zero width (an
    // animated fill) would otherwise be painted into an empty image.
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

    // Hit testing follows the shape, not the rectangle.
    bool contains(const QPointF &point) const override;

signals:
    void shapeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // What decides the picture: equal keys draw equal pixels.
    QByteArray pictureKey(const QSize &pixels, const QSizeF &drawn, qreal radius, qreal dpr) const;
    QRectF shapeRect() const;
    qreal effectiveRadius() const;
    template <typename T>
    void assign(T &field, const T &value);

    qreal m_radius = 0;
    qreal m_inset = 0;
    bool m_capsule = false;
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    QColor m_glowColor = Qt::transparent;
    qreal m_glowRadius = 0;
    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    qreal m_textPadding = 0;
    int m_minimumPixelSize = 0;
};
