/*
 * Puts the children of a Qt Quick item into reading order by re-stacking them, and does so for
 * parents handed to keep() just before a Tab press reaches their window. One event filter on the
 * application, installed on first use, serves all kept parents. The accessibility state is only
 * tracked and announced here; acting on it is left to QML.
 */
#include "TabOrder.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

TabOrder &TabOrder::shared()
{
    static TabOrder *instance = new TabOrder;
    return *instance;
}

TabOrder *TabOrder::create(QQmlEngine *, QJSEngine *)
{
    TabOrder *t = &shared();
    // Without this the QML engine could delete the singleton that C++ callers still share.
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

TabOrder::TabOrder()
    : m_assistive(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
}

TabOrder::~TabOrder() { QAccessible::removeActivationObserver(this); }

void TabOrder::arrange(QQuickItem *parent)
{
    if (!parent)
        return;
    const QList<QQuickItem *> now = parent->childItems();
    QList<QQuickItem *> wanted = now;
    // Children at the same position keep their present order, so a second run finds nothing to
    // move.
    std::stable_sort(wanted.begin(), wanted.end(), [](const QQuickItem *a, const QQuickItem *b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    if (wanted == now)
        return;
    // Each child goes directly above its predecessor, so footer, header, row ends as header, row,
    // footer in one pass.
    for (qsizetype i = 1; i < wanted.size(); ++i)
        wanted.at(i)->stackAfter(wanted.at(i - 1));
}

void TabOrder::keep(QQuickItem *parent)
{
    if (!parent)
        return;
    // The list holds guarded pointers; entries whose item was destroyed have become null.
    m_kept.removeAll(nullptr);
    if (!m_kept.contains(parent))
        m_kept.append(parent);
    arrange(parent);
    // The application sees a key before the window that moves the focus does.
    if (!m_watching && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
}

bool TabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !qobject_cast<QQuickWindow *>(watched))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    m_kept.removeAll(nullptr);
    for (const QPointer<QQuickItem> &parent : std::as_const(m_kept)) {
        if (parent->window() == watched)
            arrange(parent);
    }
    return false;
}

void TabOrder::accessibilityActiveChanged(bool active)
{
    if (active == m_assistive)
        return;
    m_assistive = active;
    emit assistiveTechnologyChanged();
}

#include "moc_TabOrder.cpp"
