#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The card of a category section as the rows draw it, one slice each: the
// card's fill between its two side borders across [cardX, cardX + cardWidth),
// and the divider below the slice from `dividerInset` into the card to its
// right border: plain rectangles of one item. Every item of a row costs each
// frame of a scroll (the list's move passes through all of them), and a card
// made of rectangle items took five a row. A card's rounded first and last
// slices draw their fill themselves (`fills` off) and keep the divider.
// Children stand above the card; a child with a negative z below it.
class CardSlice : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cardX READ cardX WRITE setCardX NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal cardWidth READ cardWidth WRITE setCardWidth NOTIFY shapeChanged FINAL)
    Q_PROPERTY(bool fills READ fills WRITE setFills NOTIFY shapeChanged FINAL)
    Q_PROPERTY(bool divider READ divider WRITE setDivider NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal dividerInset READ dividerInset WRITE setDividerInset NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged FINAL)
    Q_PROPERTY(QColor dividerColor READ dividerColor WRITE setDividerColor NOTIFY shapeChanged FINAL)

public:
    explicit CardSlice(QQuickItem *parent = nullptr);

    qreal cardX() const { return m_cardX; }
    void setCardX(qreal x) { assign(m_cardX, x); }
    qreal cardWidth() const { return m_cardWidth; }
    void setCardWidth(qreal w) { assign(m_cardWidth, w); }
    bool fills() const { return m_fills; }
    void setFills(bool f) { assign(m_fills, f); }
    bool divider() const { return m_divider; }
    void setDivider(bool d) { assign(m_divider, d); }
    qreal dividerInset() const { return m_dividerInset; }
    void setDividerInset(qreal i) { assign(m_dividerInset, i); }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { assign(m_color, c); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c) { assign(m_borderColor, c); }
    QColor dividerColor() const { return m_dividerColor; }
    void setDividerColor(const QColor &c) { assign(m_dividerColor, c); }

    // The rectangles drawn now, in painting order, each with its colour.
    QList<std::pair<QRectF, QColor>> pieces() const;

signals:
    void shapeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    template<typename T>
    void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit shapeChanged();
        update();
    }

    qreal m_cardX = 0;
    qreal m_cardWidth = 0;
    bool m_fills = true;
    bool m_divider = false;
    qreal m_dividerInset = 14;
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    QColor m_dividerColor = Qt::transparent;
};
