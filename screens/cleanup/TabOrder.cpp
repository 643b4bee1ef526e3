#include "TabOrder.h"

#include <QQuickItem>

#include <algorithm>

void TabOrder::arrange(QQuickItem *parent)
{
    if (!parent)
        return;
    const QList<QQuickItem *> now = parent->childItems();
    QList<QQuickItem *> wanted = now;
    std::stable_sort(wanted.begin(), wanted.end(), [](const QQuickItem *a, const QQuickItem *b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    if (wanted == now)
        return;
    for (qsizetype i = 1; i < wanted.size(); ++i)
        wanted.at(i)->stackAfter(wanted.at(i - 1));
}

#include "moc_TabOrder.cpp"
