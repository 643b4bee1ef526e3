/*
 * Stores the layout values that windows and screens share, and keeps the detail area's frame up to
 * date. DetailAreaReporter measures itself in scene coordinates and writes the result to
 * LayoutModel, which signals only when a value differs. Reporting starts once QML has completed
 * the item; from then on its own geometry, its parent or window, and moves of its ancestors each
 * trigger a new measurement.
 */
#include "LayoutModel.h"

#include "WindowSizing.h"

#include <QQuickWindow>

LayoutModel::LayoutModel(QObject *parent) : QObject(parent) {}

void LayoutModel::setListWidth(qreal width)
{
    if (width == m_listWidth)
        return;
    m_listWidth = width;
    emit listWidthChanged();
}

void LayoutModel::setDetailWidth(qreal width)
{
    if (width == m_detailWidth)
        return;
    m_detailWidth = width;
    emit detailWidthChanged();
}

void LayoutModel::setScreenMinimumWidth(qreal width, const QObject *screen)
{
    // The owner is recorded before the equality check. If screen A set 700 and B then sets 700
    // too, nothing is signalled but B now holds the value, so A's release leaves it alone.
    m_screenMinimumOwner = screen;
    if (width == m_screenMinimumWidth)
        return;
    m_screenMinimumWidth = width;
    emit screenMinimumWidthChanged();
}

void LayoutModel::releaseScreenMinimumWidth(const QObject *screen)
{
    // Goes through the setter with its default screen, which also empties the owner.
    if (screen == m_screenMinimumOwner)
        setScreenMinimumWidth(0);
}

QQuickWindow *LayoutModel::mainWindow() const { return m_mainWindow.data(); }

void LayoutModel::setMainWindow(QQuickWindow *window)
{
    if (window == m_mainWindow.data())
        return;
    // Otherwise the end of the former window would clear the pointer to the new one.
    disconnect(m_destroyed);
    m_mainWindow = window;
    if (window) {
        m_destroyed = connect(window, &QObject::destroyed, this, [this] {
            m_mainWindow.clear();
            emit mainWindowChanged();
        });
    }
    emit mainWindowChanged();
}

void LayoutModel::setDetailRect(const QRectF &rect)
{
    if (rect == m_detailRect)
        return;
    m_detailRect = rect;
    emit detailRectChanged();
}

QSizeF LayoutModel::dynamicSize(qreal screenHeight) const
{
    // Combines the stored widths with the given height; screenMinimumWidth is not part of this
    // result.
    return WindowGeometry::dynamicSize(m_listWidth, m_detailWidth, screenHeight);
}

// ---- detail area ------------------------------------------------------------

DetailAreaReporter::DetailAreaReporter(QQuickItem *parent) : QQuickItem(parent)
{
    // The item only measures: it paints nothing and takes no clicks from the content around it.
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::NoButton);
}

void DetailAreaReporter::setLayout(LayoutModel *layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    emit layoutChanged();
    // Before completion the size may still be unset; componentComplete() makes the first report.
    if (isComponentComplete())
        report();
}

QRectF DetailAreaReporter::frameInWindow() const { return mapRectToScene(QRectF(0, 0, width(), height())); }

void DetailAreaReporter::componentComplete()
{
    QQuickItem::componentComplete();
    watchAncestors();
    report();
}

void DetailAreaReporter::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (!isComponentComplete())
        return;
    // A new parent or window means a different chain of ancestors, so the connections are rebuilt
    // before measuring.
    if (change == ItemParentHasChanged || change == ItemSceneChange) {
        watchAncestors();
        report();
    }
}

void DetailAreaReporter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (isComponentComplete())
        report();
}

void DetailAreaReporter::watchAncestors()
{
    // Drops the old chain first, so former ancestors no longer trigger reports and remaining ones
    // are not connected twice.
    for (const auto &c : std::as_const(m_ancestorConnections))
        disconnect(c);
    m_ancestorConnections.clear();
    // The frame in the window moves when any ancestor moves or re-parents.
    for (QQuickItem *a = parentItem(); a; a = a->parentItem()) {
        m_ancestorConnections << connect(a, &QQuickItem::xChanged, this, &DetailAreaReporter::report)
                              << connect(a, &QQuickItem::yChanged, this, &DetailAreaReporter::report)
                              << connect(a, &QQuickItem::parentChanged, this, [this] {
                                     // A re-parented ancestor has other items above it, which need
                                     // watching too.
                                     watchAncestors();
                                     report();
                                 });
    }
}

void DetailAreaReporter::report()
{
    // Without a window there is no frame to give, and the model keeps the last one.
    if (m_layout && window())
        m_layout->setDetailRect(frameInWindow());
}

#include "moc_LayoutModel.cpp"
