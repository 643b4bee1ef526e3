#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

// The widths the visible screen needs, the main window and the frame of the
// reporting screen's detail area. One instance per process, made by the
// application object and handed to the main and settings windows. A write of
// an unchanged value notifies nobody.
class LayoutModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal listWidth READ listWidth WRITE setListWidth NOTIFY listWidthChanged FINAL)
    Q_PROPERTY(qreal detailWidth READ detailWidth WRITE setDetailWidth NOTIFY detailWidthChanged FINAL)
    Q_PROPERTY(qreal screenMinimumWidth READ screenMinimumWidth WRITE setScreenMinimumWidth NOTIFY
                   screenMinimumWidthChanged FINAL)
    Q_PROPERTY(QQuickWindow *mainWindow READ mainWindow WRITE setMainWindow NOTIFY mainWindowChanged FINAL)
    Q_PROPERTY(QRectF detailRect READ detailRect WRITE setDetailRect NOTIFY detailRectChanged FINAL)

public:
    explicit LayoutModel(QObject *parent = nullptr);

    qreal listWidth() const { return m_listWidth; }
    void setListWidth(qreal width);
    qreal detailWidth() const { return m_detailWidth; }
    void setDetailWidth(qreal width);
    // The least width the shown section's screen (beside the sidebar) can be
    // laid out in; in the dynamic mode the main window grows to it, within
    // the screen (the fixed sizes stay). 0: the screen sets none. The screen that sets it last holds
    // it; one that goes releases only its own value, so a screen destroyed
    // after the next one came never clears that one's.
    qreal screenMinimumWidth() const { return m_screenMinimumWidth; }
    void setScreenMinimumWidth(qreal width, const QObject *screen = nullptr);
    void releaseScreenMinimumWidth(const QObject *screen);

    // Empties by itself when the window is destroyed.
    QQuickWindow *mainWindow() const;
    void setMainWindow(QQuickWindow *window);

    QRectF detailRect() const { return m_detailRect; }
    void setDetailRect(const QRectF &rect);

    // Content size of the main window in the dynamic mode.
    Q_INVOKABLE QSizeF dynamicSize(qreal screenHeight) const;

signals:
    void listWidthChanged();
    void detailWidthChanged();
    void screenMinimumWidthChanged();
    void mainWindowChanged();
    void detailRectChanged();

private:
    qreal m_listWidth = 330;
    qreal m_detailWidth = 640;
    qreal m_screenMinimumWidth = 0;
    const QObject *m_screenMinimumOwner = nullptr; // compared only, never used
    QPointer<QQuickWindow> m_mainWindow;
    QMetaObject::Connection m_destroyed;
    QRectF m_detailRect;
};

// Laid behind a screen's detail area (anchors.fill its parent): reports the
// area's frame in window coordinates to the layout model when it comes on
// screen and whenever that frame changes.
class DetailAreaReporter : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ReportsDetailArea)
    Q_PROPERTY(LayoutModel *layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)

public:
    explicit DetailAreaReporter(QQuickItem *parent = nullptr);

    LayoutModel *layout() const { return m_layout; }
    void setLayout(LayoutModel *layout);

    QRectF frameInWindow() const;

signals:
    void layoutChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void watchAncestors();
    void report();

    QPointer<LayoutModel> m_layout;
    QList<QMetaObject::Connection> m_ancestorConnections;
};
