#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

// Tab follows an item's children in their list order. A list view adds its
// rows, header and footer in the order it happens to make them, and a row it
// reuses stays where it was, so Tab would jump from the footer to the header
// and on to rows out of sight; arrange() puts the children in the order they
// stand on the page, top to bottom.
//
// Re-stacking a list's rows while it scrolls costs the scene graph a rebuild
// of every moved row, frame after frame. keep() arranges a parent's children
// only when the order is read: right before a Tab or Backtab reaches its
// window. Assistive technology reads the same order at any time; while one
// is active (`assistiveTechnology`), the screen arranges at every change as
// well. Main thread only.
class TabOrder : public QObject, private QAccessible::ActivationObserver
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool assistiveTechnology READ assistiveTechnology NOTIFY assistiveTechnologyChanged FINAL)

public:
    static TabOrder &shared();
    static TabOrder *create(QQmlEngine *, QJSEngine *);
    ~TabOrder() override;

    // Orders `parent`'s children by their place (top, then left); their
    // painting order follows, which does not matter for items side by side.
    Q_INVOKABLE static void arrange(QQuickItem *parent);
    // Arranges `parent`'s children before every Tab and Backtab that its
    // window receives, for as long as it lives.
    Q_INVOKABLE void keep(QQuickItem *parent);
    bool assistiveTechnology() const { return m_assistive; }

signals:
    void assistiveTechnologyChanged();

protected:
    // Watches, never consumes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TabOrder();
    void accessibilityActiveChanged(bool active) override;

    QList<QPointer<QQuickItem>> m_kept;
    bool m_watching = false;
    bool m_assistive = false;
};
