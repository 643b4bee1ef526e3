/*
 * Draws a slice of a card as plain rectangles in one item. A property or size change calls
 * update(), after which the scene graph calls updatePaintNode(), which turns the rectangles of
 * pieces() into child nodes of one root. The nodes are reused while their number stays the same,
 * and their order follows the list.
 */
#include "CardSlice.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

CardSlice::CardSlice(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void CardSlice::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The pieces are in item coordinates, so a mere move needs no new ones.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QList<std::pair<QRectF, QColor>> CardSlice::pieces() const
{
    QList<std::pair<QRectF, QColor>> out;
    const qreal h = height();
    // Two borders of 1 each need a width of at least 2.
    if (h <= 0 || m_cardWidth < 2)
        return out;
    if (m_fills) {
        out.append({QRectF(m_cardX + 1, 0, m_cardWidth - 2, h), m_color});
        out.append({QRectF(m_cardX, 0, 1, h), m_borderColor});
        out.append({QRectF(m_cardX + m_cardWidth - 1, 0, 1, h), m_borderColor});
    }
    // With cardWidth 300 and inset 14 the divider is 285 wide and ends at 299, the card's right
    // border.
    if (m_divider && m_cardWidth - 1 > m_dividerInset)
        out.append({QRectF(m_cardX + m_dividerInset, h - 1, m_cardWidth - 1 - m_dividerInset, 1), m_dividerColor});
    return out;
}

QSGNode *CardSlice::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    const QList<std::pair<QRectF, QColor>> wanted = pieces();
    // A node keeps its number of pieces: the software scene graph (the
    // app's) places a node added to a parent it has drawn before at the
    // window's origin. Another number of pieces gets a new parent.
    if (oldNode && oldNode->childCount() != wanted.size()) {
        delete oldNode;
        oldNode = nullptr;
    }
    if (wanted.isEmpty() || !window()) {
        delete oldNode;
        return nullptr;
    }
    QSGNode *root = oldNode;
    if (!root) {
        root = new QSGNode;
        for (qsizetype i = 0; i < wanted.size(); ++i)
            root->appendChildNode(window()->createRectangleNode());
    }
    QSGNode *child = root->firstChild();
    for (const auto &[rect, color] : wanted) {
        auto *piece = static_cast<QSGRectangleNode *>(child);
        if (piece->rect() != rect)
            piece->setRect(rect);
        if (piece->color() != color)
            piece->setColor(color);
        child = child->nextSibling();
    }
    return root;
}

#include "moc_CardSlice.cpp"
