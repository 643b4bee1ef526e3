#pragma once

// What a screen reader is told about a drawn window: its accessibility tree
// walked through QAccessibleInterface (children, role, state, name), as the
// platform bridge (AT-SPI on Linux) hands it on, and the faults a tester
// finds in it: a control or label without a name, two controls a listener
// cannot tell apart, a hidden item still reported as showing and a hidden
// control still offered to move to. Accessibility is switched on
// (QAccessible::setActive(true), as when a screen reader runs) before or
// after the window's items are made: Qt's controls set their accessible side
// up either way. Without a platform bridge (offscreen) QAccessible::isActive()
// stays false, so what Qt's controls write into the tree while a bridge is on
// shows only over AT-SPI (tests/app/tst_executable).
#include <QAccessible>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <functional>

namespace AccessibleTree {

struct Node
{
    QAccessibleInterface *iface = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    QString name;
    QString description;
    int depth = 0;

    QQuickItem *item() const { return iface ? qobject_cast<QQuickItem *>(iface->object()) : nullptr; }
    // What a screen reader treats as on screen (scrolled away counts as off).
    bool showing() const { return !state.invisible && !state.offscreen; }
};

inline QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button: return QStringLiteral("PushButton");
    case QAccessible::CheckBox: return QStringLiteral("CheckBox");
    case QAccessible::RadioButton: return QStringLiteral("RadioButton");
    case QAccessible::StaticText: return QStringLiteral("StaticText");
    case QAccessible::EditableText: return QStringLiteral("EditableText");
    case QAccessible::PageTab: return QStringLiteral("PageTab");
    case QAccessible::PageTabList: return QStringLiteral("PageTabList");
    case QAccessible::Grouping: return QStringLiteral("Grouping");
    case QAccessible::ListItem: return QStringLiteral("ListItem");
    case QAccessible::List: return QStringLiteral("List");
    case QAccessible::Heading: return QStringLiteral("Heading");
    case QAccessible::Link: return QStringLiteral("Link");
    case QAccessible::Client: return QStringLiteral("Client");
    case QAccessible::ProgressBar: return QStringLiteral("ProgressBar");
    case QAccessible::MenuItem: return QStringLiteral("MenuItem");
    default: return QStringLiteral("role 0x%1").arg(int(role), 0, 16);
    }
}

// What a listener is told of a node, in one line.
inline QString describe(const Node &n)
{
    QStringList flags;
    if (n.state.checkable)
        flags << (n.state.checkStateMixed ? QStringLiteral("mixed")
                  : n.state.checked       ? QStringLiteral("checked")
                                          : QStringLiteral("unchecked"));
    if (n.state.focusable)
        flags << QStringLiteral("focusable");
    if (n.state.disabled)
        flags << QStringLiteral("disabled");
    if (n.state.selected)
        flags << QStringLiteral("selected");
    if (n.state.invisible)
        flags << QStringLiteral("invisible");
    if (n.state.offscreen)
        flags << QStringLiteral("offscreen");
    QString out = QStringLiteral("%1 \"%2\"").arg(roleName(n.role), n.name);
    if (!n.description.isEmpty())
        out += QStringLiteral(" (%1)").arg(n.description);
    if (!flags.isEmpty())
        out += QLatin1Char(' ') + flags.join(QLatin1Char(','));
    if (QQuickItem *item = n.item(); item && !item->objectName().isEmpty())
        out += QStringLiteral(" #") + item->objectName();
    return out;
}

// Whether a sighted user cannot see the item, scrolled into view or not:
// not shown, faded out, or collapsed away by an ancestor that clips it (a
// scrolling view clips too, but what it hides is a scroll away).
inline bool hidden(const QQuickItem *item)
{
    if (!item->isVisible())
        return true;
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (i->opacity() <= 0.01)
            return true;
        if (i != item && i->clip() && !i->inherits("QQuickFlickable"))
            rect &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    }
    return rect.isEmpty();
}

inline Node nodeOf(QAccessibleInterface *iface, int depth)
{
    Node n;
    n.iface = iface;
    n.role = iface->role();
    n.state = iface->state();
    n.name = iface->text(QAccessible::Name);
    n.description = iface->text(QAccessible::Description);
    n.depth = depth;
    return n;
}

// Every node below the window's, depth first, in the bridge's order.
inline QList<Node> walk(QQuickWindow *window)
{
    QList<Node> out;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return out;
    std::function<void(QAccessibleInterface *, int)> visit = [&](QAccessibleInterface *iface, int depth) {
        if (depth > 64)
            return;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (!child || !child->isValid())
                continue;
            out << nodeOf(child, depth);
            visit(child, depth + 1);
        }
    };
    visit(root, 1);
    return out;
}

// The nodes of items below `root` (a part of the window), in tree order.
inline QList<Node> below(const QList<Node> &nodes, const QQuickItem *root)
{
    QList<Node> out;
    for (const Node &n : nodes)
        for (const QQuickItem *i = n.item(); i; i = i->parentItem())
            if (i == root) {
                out << n;
                break;
            }
    return out;
}

inline QList<Node> withRole(const QList<Node> &nodes, QAccessible::Role role)
{
    QList<Node> out;
    for (const Node &n : nodes)
        if (n.role == role)
            out << n;
    return out;
}

inline QList<Node> named(const QList<Node> &nodes, const QString &name)
{
    QList<Node> out;
    for (const Node &n : nodes)
        if (n.name == name)
            out << n;
    return out;
}

inline QString dump(const QList<Node> &nodes)
{
    QStringList lines;
    for (const Node &n : nodes)
        lines << QString(n.depth * 2, QLatin1Char(' ')) + describe(n);
    return lines.join(QLatin1Char('\n'));
}

inline bool isControl(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton
        || role == QAccessible::EditableText || role == QAccessible::Link || role == QAccessible::PageTab
        || role == QAccessible::ComboBox || role == QAccessible::MenuItem;
}

inline bool isLabel(QAccessible::Role role)
{
    return role == QAccessible::StaticText || role == QAccessible::Heading || role == QAccessible::ListItem;
}

// Hidden items the tree still reports as showing, and hidden controls it
// still offers to move to (Qt 6.4 reports every label focusable, shown or
// not; a hidden one stays in the tree, reported hidden).
inline QStringList hiddenButReported(const QList<Node> &nodes)
{
    QStringList out;
    for (const Node &n : nodes) {
        QQuickItem *item = n.item();
        if (item && hidden(item) && (n.showing() || (n.state.focusable && isControl(n.role))))
            out << QStringLiteral("hidden but reported: ") + describe(n);
    }
    return out;
}

// Whether the node stands for something on screen, or a scroll away.
inline bool onPage(const Node &n)
{
    const QQuickItem *item = n.item();
    return item ? !hidden(item) : n.showing();
}

// Shown controls and labels without a name.
inline QStringList unnamed(const QList<Node> &nodes)
{
    QStringList out;
    for (const Node &n : nodes)
        if (onPage(n) && (isControl(n.role) || isLabel(n.role)) && n.name.trimmed().isEmpty())
            out << QStringLiteral("no name: ") + describe(n);
    return out;
}

// Shown controls that read the same: role, name and description alike.
inline QStringList alike(const QList<Node> &nodes)
{
    QHash<QString, int> seen;
    QStringList out;
    for (const Node &n : nodes) {
        if (!isControl(n.role) || !onPage(n))
            continue;
        const QString said = QStringLiteral("%1 \"%2\" (%3)").arg(roleName(n.role), n.name, n.description);
        if (++seen[said] == 2)
            out << QStringLiteral("read alike: ") + said;
    }
    return out;
}

} // namespace AccessibleTree
