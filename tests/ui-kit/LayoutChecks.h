#pragma once

// What a user would see broken on a rendered page, found by walking its item
// tree: text cut off by its own box, by a clipping parent or by its control,
// a symbol drawn as the placeholder or in a face that is not there, a control
// or text outside its card row or outside the page.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace LayoutChecks {

inline constexpr qreal kTolerance = 0.5;

// Shown to the user: visible all the way up and not faded out.
inline bool isShown(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (i->opacity() <= 0.01)
            return false;
    return true;
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

inline bool inside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - kTolerance && inner.top() >= outer.top() - kTolerance
        && inner.right() <= outer.right() + kTolerance && inner.bottom() <= outer.bottom() + kTolerance;
}

inline bool isText(const QQuickItem *item) { return item->inherits("QQuickText"); }
// A label painted into a shape's picture (a long list's buttons and badges).
inline bool paintsText(const QQuickItem *item)
{
    return item->inherits("Squircle") && !item->property("text").toString().isEmpty();
}
inline bool isControl(const QQuickItem *item) { return item->inherits("QQuickControl"); }
inline bool isSymbol(const QQuickItem *item) { return item->property("isPlaceholder").isValid(); }

inline QString describe(const QQuickItem *item)
{
    QString what = QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
    if (isText(item) || paintsText(item))
        what += QStringLiteral(" \"%1\"").arg(item->property("text").toString().left(40));
    if (!item->objectName().isEmpty())
        what += QStringLiteral(" (%1)").arg(item->objectName());
    return what;
}

inline void checkText(const QQuickItem *text, QStringList &out)
{
    // Elide and wrapping are the text's own answers to too little room.
    const bool elides = text->property("elide").toInt() != Qt::ElideNone;
    const bool wraps = text->property("wrapMode").toInt() != 0;
    if (!elides && !wraps && text->implicitWidth() > text->width() + kTolerance)
        out << QStringLiteral("%1 is cut off: needs %2, has %3")
                   .arg(describe(text))
                   .arg(text->implicitWidth())
                   .arg(text->width());
    if (text->property("contentHeight").toReal() > text->height() + kTolerance)
        out << QStringLiteral("%1 is cut off below").arg(describe(text));
}

// A painted label that may not shrink must fit between its paddings.
inline void checkPaintedText(const QQuickItem *shape, QStringList &out)
{
    if (shape->property("minimumPixelSize").toInt() > 0)
        return;
    const QString text = shape->property("text").toString();
    const qreal room = shape->width() - 2 * shape->property("inset").toReal() - 2 * shape->property("textPadding").toReal();
    const qreal needs = QFontMetricsF(shape->property("font").value<QFont>()).horizontalAdvance(text);
    if (needs > room + kTolerance)
        out << QStringLiteral("painted label \"%1\" is cut off: needs %2, has %3").arg(text.left(40)).arg(needs).arg(room);
}

inline void checkSymbol(const QQuickItem *symbol, QStringList &out)
{
    const QString name = symbol->property("name").toString();
    if (symbol->property("isPlaceholder").toBool() && symbol->objectName() != QLatin1String("expectedPlaceholder"))
        out << QStringLiteral("symbol \"%1\" fell back to the placeholder").arg(name);
    const QFont font = symbol->property("font").value<QFont>();
    if (QFontInfo(font).family() != font.family())
        out << QStringLiteral("symbol \"%1\": face %2 is missing").arg(name, font.family());
}

// Above or below the visible part of a scrolling view, at full width: the
// user scrolls to it, the view's clip is meant.
inline bool scrolledAway(const QRectF &rect, const QQuickItem *scroller)
{
    if (!scroller)
        return false;
    const QRectF view = sceneRect(scroller);
    const bool fitsAcross = rect.left() >= view.left() - kTolerance && rect.right() <= view.right() + kTolerance;
    return fitsAcross && (rect.top() < view.top() - kTolerance || rect.bottom() > view.bottom() + kTolerance);
}

inline void walk(const QQuickItem *item, const QQuickItem *page, const QQuickItem *clipper,
                 const QQuickItem *control, const QQuickItem *cardRow, QStringList &out,
                 const QQuickItem *scroller = nullptr)
{
    const bool shown = isShown(item);
    if (shown && item != page) {
        const QRectF rect = sceneRect(item);
        const bool content = (isText(item) || paintsText(item) || isControl(item) || isSymbol(item)) && !rect.isEmpty()
            && !scrolledAway(rect, scroller);
        if (isText(item))
            checkText(item, out);
        if (paintsText(item))
            checkPaintedText(item, out);
        if (isSymbol(item))
            checkSymbol(item, out);
        if (content && clipper && !inside(rect, sceneRect(clipper)))
            out << QStringLiteral("%1 is clipped by %2").arg(describe(item), describe(clipper));
        if (content && !isControl(item) && control && !inside(rect, sceneRect(control)))
            out << QStringLiteral("%1 sticks out of its control %2").arg(describe(item), describe(control));
        if (content && cardRow && !inside(rect, sceneRect(cardRow)))
            out << QStringLiteral("%1 lies outside its card row").arg(describe(item));
        if (content && !inside(rect, sceneRect(page)))
            out << QStringLiteral("%1 lies outside the page").arg(describe(item));
    }
    if (!shown)
        return;
    if (item->clip())
        clipper = item;
    if (isControl(item))
        control = item;
    if (item->property("isCardRow").toBool())
        cardRow = item;
    if (item->inherits("QQuickFlickable") && item->clip())
        scroller = item;
    for (const QQuickItem *child : item->childItems())
        walk(child, page, clipper, control, cardRow, out, scroller);
}

// Everything found wrong below `page`, one line each; empty when all is well.
inline QStringList problems(const QQuickItem *page)
{
    QStringList out;
    walk(page, page, nullptr, nullptr, nullptr, out);
    out.removeDuplicates();
    return out;
}

// What a user sees of each text, control and symbol below `page`: the part
// inside every clipping ancestor, when there is one.
struct Seen
{
    const QQuickItem *item;
    QRectF rect;
};

inline void collectSeen(const QQuickItem *item, const QRectF &clip, QList<Seen> &out)
{
    if (!isShown(item))
        return;
    const QRectF rect = sceneRect(item);
    const bool content = isControl(item) || isSymbol(item) || paintsText(item)
        || (isText(item) && !item->property("text").toString().trimmed().isEmpty());
    if (content && !rect.isEmpty()) {
        const QRectF seen = rect.intersected(clip);
        if (seen.width() > 1 && seen.height() > 1)
            out << Seen{item, seen};
    }
    // What a control draws inside itself is the control's own affair.
    if (isControl(item))
        return;
    const QRectF inner = item->clip() ? clip.intersected(rect) : clip;
    for (const QQuickItem *child : item->childItems())
        collectSeen(child, inner, out);
}

// Texts, controls and symbols that lie on one another as drawn, one line a
// pair; a pair of which one holds the other is one thing, not two.
inline QStringList overlaps(const QQuickItem *page)
{
    QList<Seen> seen;
    collectSeen(page, sceneRect(page), seen);
    QStringList out;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        for (qsizetype j = i + 1; j < seen.size(); ++j) {
            const Seen &a = seen[i];
            const Seen &b = seen[j];
            if (a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item))
                continue;
            const QRectF both = a.rect.intersected(b.rect);
            if (both.width() > 1 && both.height() > 1)
                out << QStringLiteral("%1 lies on %2").arg(describe(a.item), describe(b.item));
        }
    }
    return out;
}

} // namespace LayoutChecks
