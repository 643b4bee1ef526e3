#include "Squircle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Continuous-corner constants: each corner starts 1.528665 radii before the
// edge's end and is made of three cubic curves.
constexpr qreal kReach = 1.52866483;
// Below this many pixels beyond the nine pieces' own extent a squircle is one picture.
constexpr int kPieceSlack = 24;
// Nor is one this small split: a shared picture of a button or badge costs
// less than drawing it in pieces every frame.
constexpr int kPieceFrom = 320;

// Three passes of a box blur approximate a Gaussian.
void blurAlpha(QImage &img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width();
    const int h = img.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar & {
                return horizontal ? img.scanLine(o)[i] : img.scanLine(i)[o];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = at(i);
            int sum = 0;
            const int win = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / win);
                sum += line[std::clamp(i + radius + 1, 0, inner - 1)];
                sum -= line[std::clamp(i - radius, 0, inner - 1)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// The pictures of one window's squircles, each made once and shared by
// every node showing it; a picture goes when its last node does. Used only
// where the scene graph builds and drops nodes (its render thread).
class SquirclePictures
{
public:
    static std::shared_ptr<SquirclePictures> of(QQuickWindow *window)
    {
        // Windows may render on threads of their own.
        static QMutex lock;
        static QHash<QQuickWindow *, std::weak_ptr<SquirclePictures>> all;
        QMutexLocker locked(&lock);
        std::shared_ptr<SquirclePictures> found = all.value(window).lock();
        if (!found) {
            found = std::make_shared<SquirclePictures>();
            all.insert(window, found);
        }
        return found;
    }
    ~SquirclePictures() { qDeleteAll(m_textures); }

    template<typename Paint>
    QSGTexture *take(QQuickWindow *window, const QByteArray &key, Paint paint)
    {
        auto it = m_textures.constFind(key);
        if (it == m_textures.constEnd()) {
            QSGTexture *texture = window->createTextureFromImage(paint(), QQuickWindow::TextureHasAlphaChannel);
            texture->setFiltering(QSGTexture::Linear);
            it = m_textures.insert(key, texture);
        }
        ++m_users[key];
        return *it;
    }
    void give(const QByteArray &key)
    {
        auto users = m_users.find(key);
        if (users == m_users.end() || --*users > 0)
            return;
        m_users.erase(users);
        delete m_textures.take(key);
    }

private:
    QHash<QByteArray, QSGTexture *> m_textures;
    QHash<QByteArray, int> m_users;
};

// A shown squircle: its picture, held while the node lives. A large one
// is drawn from a small picture of the same shape in up to nine pieces: the
// corners as they are, the one-pixel middle lines stretched along the edges
// and across the inside, where the shape does not change.
class SquircleNode : public QSGNode
{
public:
    explicit SquircleNode(std::shared_ptr<SquirclePictures> pictures)
        : m_pictures(std::move(pictures))
    {
    }
    ~SquircleNode() override
    {
        // The pieces go with their parent; the picture may go after them.
        removeAllChildNodes();
        qDeleteAll(m_pieces);
        if (!m_key.isEmpty())
            m_pictures->give(m_key);
    }
    // `source`: the picture's pixel columns and rows, each split in up to
    // three spans; `target`: where each span goes, in item coordinates.
    template<typename Paint>
    void show(QQuickWindow *window, const QByteArray &key, const QList<std::pair<qreal, qreal>> &sourceX,
              const QList<std::pair<qreal, qreal>> &targetX, const QList<std::pair<qreal, qreal>> &sourceY,
              const QList<std::pair<qreal, qreal>> &targetY, Paint paint)
    {
        QByteArray old;
        QSGTexture *texture = m_pieces.isEmpty() ? nullptr : m_pieces.first()->texture();
        if (key != m_key || !texture) {
            texture = m_pictures->take(window, key, paint);
            old = std::exchange(m_key, key);
        }
        const qsizetype count = sourceX.size() * sourceY.size();
        while (m_pieces.size() > count) {
            QSGImageNode *piece = m_pieces.takeLast();
            removeChildNode(piece);
            delete piece;
        }
        qsizetype i = 0;
        for (qsizetype row = 0; row < sourceY.size(); ++row) {
            for (qsizetype column = 0; column < sourceX.size(); ++column, ++i) {
                const QRectF target(targetX[column].first, targetY[row].first, targetX[column].second,
                                    targetY[row].second);
                const QRectF source(sourceX[column].first, sourceY[row].first, sourceX[column].second,
                                    sourceY[row].second);
                // A piece joins its node only complete: the renderer reads it at once.
                const bool fresh = i >= m_pieces.size();
                QSGImageNode *piece = fresh ? window->createImageNode() : m_pieces.at(i);
                if (fresh) {
                    piece->setOwnsTexture(false);
                    piece->setFiltering(QSGTexture::Nearest);
                }
                if (piece->texture() != texture)
                    piece->setTexture(texture);
                if (piece->rect() != target)
                    piece->setRect(target);
                if (piece->sourceRect() != source)
                    piece->setSourceRect(source);
                if (fresh) {
                    appendChildNode(piece);
                    m_pieces.append(piece);
                }
            }
        }
        // The old picture goes once no piece shows it.
        if (!old.isEmpty())
            m_pictures->give(old);
    }

    qsizetype pieceCount() const { return m_pieces.size(); }

private:
    std::shared_ptr<SquirclePictures> m_pictures;
    QList<QSGImageNode *> m_pieces;
    QByteArray m_key;
};

} // namespace

Squircle::Squircle(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
    connect(this, &Squircle::shapeChanged, this, [this] { update(); });
}

void Squircle::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QByteArray Squircle::pictureKey(const QSize &pixels, const QSizeF &drawn, qreal radius, qreal dpr) const
{
    QByteArray key;
    key.reserve(96);
    auto add = [&key](qreal v) { key.append(QByteArray::number(v, 'g', 10)).append(','); };
    add(pixels.width());
    add(pixels.height());
    add(drawn.width());
    add(drawn.height());
    add(dpr);
    add(radius);
    add(m_inset);
    add(m_borderWidth);
    add(m_glowRadius);
    for (const QColor &c : {m_color, m_borderColor, m_glowColor})
        key.append(QByteArray::number(c.rgba64(), 16)).append(',');
    if (!m_text.isEmpty()) {
        add(m_textPadding);
        add(m_minimumPixelSize);
        key.append(QByteArray::number(m_textColor.rgba64(), 16)).append(',');
        key.append(m_font.key().toUtf8()).append(',').append(m_text.toUtf8());
    }
    return key;
}

QPainterPath Squircle::path(const QRectF &rect, qreal radius)
{
    QPainterPath p;
    if (rect.isEmpty())
        return p;
    const qreal shorter = std::min(rect.width(), rect.height());
    radius = std::max<qreal>(0, radius);
    if (radius <= 0) {
        p.addRect(rect);
        return p;
    }
    if (radius * kReach * 2 > shorter) {
        // No room for the smooth transition: fall back to circular corners
        // (a capsule at half the shorter side).
        const qreal r = std::min(radius, shorter / 2);
        p.addRoundedRect(rect, r, r);
        return p;
    }
    const qreal r = radius;
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    p.moveTo(l + kReach * r, t);
    // top edge, top-right corner
    p.lineTo(rt - kReach * r, t);
    p.cubicTo(rt - 1.08849323 * r, t, rt - 0.86840689 * r, t, rt - 0.66993427 * r, t + 0.06549600 * r);
    p.cubicTo(rt - 0.37282392 * r, t + 0.16906001 * r, rt - 0.16906001 * r, t + 0.37282392 * r,
              rt - 0.06549600 * r, t + 0.66993427 * r);
    p.cubicTo(rt, t + 0.86840689 * r, rt, t + 1.08849323 * r, rt, t + kReach * r);
    // right edge, bottom-right corner
    p.lineTo(rt, b - kReach * r);
    p.cubicTo(rt, b - 1.08849323 * r, rt, b - 0.86840689 * r, rt - 0.06549600 * r, b - 0.66993427 * r);
    p.cubicTo(rt - 0.16906001 * r, b - 0.37282392 * r, rt - 0.37282392 * r, b - 0.16906001 * r,
              rt - 0.66993427 * r, b - 0.06549600 * r);
    p.cubicTo(rt - 0.86840689 * r, b, rt - 1.08849323 * r, b, rt - kReach * r, b);
    // bottom edge, bottom-left corner
    p.lineTo(l + kReach * r, b);
    p.cubicTo(l + 1.08849323 * r, b, l + 0.86840689 * r, b, l + 0.66993427 * r, b - 0.06549600 * r);
    p.cubicTo(l + 0.37282392 * r, b - 0.16906001 * r, l + 0.16906001 * r, b - 0.37282392 * r,
              l + 0.06549600 * r, b - 0.66993427 * r);
    p.cubicTo(l, b - 0.86840689 * r, l, b - 1.08849323 * r, l, b - kReach * r);
    // left edge, top-left corner
    p.lineTo(l, t + kReach * r);
    p.cubicTo(l, t + 1.08849323 * r, l, t + 0.86840689 * r, l + 0.06549600 * r, t + 0.66993427 * r);
    p.cubicTo(l + 0.16906001 * r, t + 0.37282392 * r, l + 0.37282392 * r, t + 0.16906001 * r,
              l + 0.66993427 * r, t + 0.06549600 * r);
    p.cubicTo(l + 0.86840689 * r, t, l + 1.08849323 * r, t, l + kReach * r, t);
    p.closeSubpath();
    return p;
}

template <typename T>
void Squircle::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit shapeChanged();
}

void Squircle::setRadius(qreal r) { assign(m_radius, r); }
void Squircle::setInset(qreal i) { assign(m_inset, i); }
void Squircle::setCapsule(bool c) { assign(m_capsule, c); }
void Squircle::setColor(const QColor &c) { assign(m_color, c); }
void Squircle::setBorderColor(const QColor &c) { assign(m_borderColor, c); }
void Squircle::setBorderWidth(qreal w) { assign(m_borderWidth, w); }
void Squircle::setGlowColor(const QColor &c) { assign(m_glowColor, c); }
void Squircle::setGlowRadius(qreal r) { assign(m_glowRadius, r); }
void Squircle::setText(const QString &t) { assign(m_text, t); }
void Squircle::setFont(const QFont &f) { assign(m_font, f); }
void Squircle::setTextColor(const QColor &c) { assign(m_textColor, c); }
void Squircle::setTextPadding(qreal p) { assign(m_textPadding, p); }
void Squircle::setMinimumPixelSize(int s) { assign(m_minimumPixelSize, s); }

std::pair<QFont, QString> Squircle::fittedLabel(const QString &text, const QFont &font, qreal width,
                                                int minimumPixelSize)
{
    QFont f = font;
    while (minimumPixelSize > 0 && f.pixelSize() > minimumPixelSize && QFontMetricsF(f).horizontalAdvance(text) > width)
        f.setPixelSize(f.pixelSize() - 1);
    const QFontMetricsF metrics(f);
    if (minimumPixelSize > 0 && metrics.horizontalAdvance(text) > width)
        return {f, metrics.elidedText(text, Qt::ElideRight, width)};
    return {f, text};
}

QRectF Squircle::shapeRect() const
{
    return QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

qreal Squircle::effectiveRadius() const
{
    const QRectF r = shapeRect();
    return m_capsule ? std::min(r.width(), r.height()) / 2 : m_radius;
}

QSGNode *Squircle::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QQuickWindow *w = window();
    if (width() < 1 || height() < 1 || !w) {
        delete oldNode;
        return nullptr;
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    const qreal radius = effectiveRadius();
    // How far in from each side the shape still changes: the corner, the
    // border and the glow's spread.
    const int edge = int(std::ceil((m_inset + kReach * radius + m_borderWidth + 2 * m_glowRadius + 2) * dpr));
    const int middle = 2 * edge + 1;
    // Per axis: the picture's extent, and its spans with their places.
    using Spans = QList<std::pair<qreal, qreal>>;
    auto axis = [&](int extent, Spans &source, Spans &target) {
        const qreal whole = extent / dpr;
        if (!m_text.isEmpty() || extent <= std::max(middle + kPieceSlack, kPieceFrom)) {
            source = {{0, extent}};
            target = {{0, whole}};
            return extent;
        }
        source = {{0, edge}, {edge, 1}, {edge + 1, edge}};
        const qreal side = edge / dpr;
        target = {{0, side}, {side, whole - 2 * side}, {whole - side, side}};
        return middle;
    };
    Spans sourceX, targetX, sourceY, targetY;
    const QSize picture(axis(pixels.width(), sourceX, targetX), axis(pixels.height(), sourceY, targetY));
    // The shape as the item has it, less the stretched middles: its far
    // edges keep their place against the picture's.
    const QSizeF drawn(width() - (pixels.width() - picture.width()) / dpr,
                       height() - (pixels.height() - picture.height()) / dpr);
    auto *node = static_cast<SquircleNode *>(oldNode);
    // Another number of pieces: a new node. The software scene graph (the
    // app's) places a piece added to a node it has drawn before at the
    // window's origin, not at the item: a hint box grown wide showed only a
    // strip of its fill, and a card grown tall laid the rest of its
    // background over the window's top left. The old node goes once the new
    // one holds the picture, so that a shared picture is not painted again.
    std::unique_ptr<SquircleNode> replaced;
    if (node && node->pieceCount() != sourceX.size() * sourceY.size()) {
        replaced.reset(node);
        node = nullptr;
    }
    if (!node)
        node = new SquircleNode(SquirclePictures::of(w));
    node->show(w, pictureKey(picture, drawn, radius, dpr), sourceX, targetX, sourceY, targetY, [&] {
        QImage image(picture, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(dpr);
        QPainter painter(&image);
        paint(&painter, drawn, radius, dpr);
        return image;
    });
    return node;
}

void Squircle::paint(QPainter *painter) const
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    paint(painter, QSizeF(width(), height()), effectiveRadius(), dpr);
}

void Squircle::paint(QPainter *painter, const QSizeF &size, qreal radius, qreal dpr) const
{
    const QRectF rect = QRectF(QPointF(0, 0), size).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    if (rect.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (m_glowRadius > 0 && m_glowColor.alpha() > 0) {
        QImage mask(QSize(std::ceil(size.width() * dpr), std::ceil(size.height() * dpr)), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing, true);
            mp.scale(dpr, dpr);
            mp.fillPath(path(rect, radius), Qt::black);
        }
        blurAlpha(mask, std::max(1, int(std::lround(m_glowRadius * dpr / 2))));
        QImage glow(mask.size(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter gp(&glow);
            gp.drawImage(0, 0, mask);
            gp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            gp.fillRect(glow.rect(), m_glowColor);
        }
        glow.setDevicePixelRatio(dpr);
        painter->drawImage(QPointF(0, 0), glow);
    }

    if (m_color.alpha() > 0)
        painter->fillPath(path(rect, radius), m_color);

    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // Inside the edge: the same shape inset by half the line width.
        const qreal half = m_borderWidth / 2;
        const QRectF inner = rect.adjusted(half, half, -half, -half);
        // A capsule keeps its ends round: half the real shorter side, less the half line.
        const qreal innerRadius = m_capsule ? radius - half : radius;
        QPen pen(m_borderColor, m_borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(path(inner, innerRadius), pen);
    }

    if (!m_text.isEmpty() && m_textColor.alpha() > 0) {
        const QRectF room = rect.adjusted(m_textPadding, 0, -m_textPadding, 0);
        const auto [font, shown] = fittedLabel(m_text, m_font, room.width(), m_minimumPixelSize);
        // Placed as a centred Text item places its line: the line's height
        // rounded up to a whole point, the rest split evenly above and below.
        const QFontMetricsF metrics(font);
        const qreal top = room.top() + (room.height() - std::ceil(metrics.height())) / 2;
        const qreal left = room.left() + (room.width() - metrics.horizontalAdvance(shown)) / 2;
        painter->setFont(font);
        painter->setPen(m_textColor);
        painter->drawText(QPointF(left, top + metrics.ascent()), shown);
    }
}

bool Squircle::contains(const QPointF &point) const
{
    return shapeContains(shapeRect(), effectiveRadius(), point);
}

bool Squircle::shapeContains(const QRectF &rect, qreal radius, const QPointF &point)
{
    // Every press hit-tests each item under the pointer: only a point in a
    // corner's square needs the curve.
    if (rect.isEmpty() || !rect.contains(point))
        return false;
    radius = std::max<qreal>(0, radius);
    const qreal shorter = std::min(rect.width(), rect.height());
    const qreal corner = radius * kReach * 2 > shorter ? std::min(radius, shorter / 2) : radius * kReach;
    const bool betweenSides = point.x() > rect.left() + corner && point.x() < rect.right() - corner;
    const bool betweenEnds = point.y() > rect.top() + corner && point.y() < rect.bottom() - corner;
    if (betweenSides || betweenEnds)
        return true;
    return path(rect, radius).contains(point);
}

#include "moc_Squircle.cpp"
