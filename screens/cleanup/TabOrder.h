#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Tab follows an item's children in their list order. A list view adds its
// rows, header and footer in the order it happens to make them, so Tab would
// jump from the footer to the header and on to rows out of sight; arrange()
// puts the children in the order they stand on the page, top to bottom.
class TabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // Orders `parent`'s children by their place (top, then left); their
    // painting order follows, which does not matter for items side by side.
    Q_INVOKABLE static void arrange(QQuickItem *parent);
};
