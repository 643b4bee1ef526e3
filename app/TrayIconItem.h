#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

// One picture of the item as the tray host reads it: ARGB32 in network byte order.
struct TrayItemPixmap
{
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using TrayItemPixmaps = QList<TrayItemPixmap>;

struct TrayItemToolTip
{
    QString iconName;
    TrayItemPixmaps pixmaps;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(TrayItemPixmap)
Q_DECLARE_METATYPE(TrayItemToolTip)

QDBusArgument &operator<<(QDBusArgument &argument, const TrayItemPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, TrayItemPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const TrayItemToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, TrayItemToolTip &toolTip);

// The tray item on the desktop's panel, spoken on the session bus as the
// panel expects it (a StatusNotifierItem registered with the panel's
// watcher). Qt's own tray icon hides where a click was; this item hands the
// panel's coordinates on, so that the menu-bar panel opens at its icon.
// Main thread only.
class TrayIconItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(TrayItemPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(TrayItemPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(TrayItemPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(TrayItemToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    explicit TrayIconItem(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TrayIconItem() override;

    // Puts the item on the bus (once) and registers it with the watcher;
    // again after the watcher changed hands. False when the bus refused.
    bool registerWithWatcher();
    // Takes the item off the bus.
    void unregister();
    bool isRegistered() const { return m_registered; }
    QString serviceName() const { return m_service; }

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("quorvel"); }
    QString title() const { return QStringLiteral("Quorvel"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    TrayItemPixmaps iconPixmap() const { return m_pixmaps; }
    TrayItemPixmaps noPixmaps() const { return {}; }
    TrayItemToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    // What the panel calls, with the point of the click in screen coordinates.
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);

signals:
    void activated(const QPoint &at);
    void contextMenuRequested(const QPoint &at);
    // The watcher refused the item: it has left the bus.
    void refused();

    // The item's own signals on the bus.
    void NewIcon();
    void NewToolTip();
    void NewTitle();
    void NewStatus(const QString &status);

private:
    QDBusConnection m_bus;
    QString m_service;
    bool m_onBus = false;
    bool m_registered = false;
    TrayItemPixmaps m_pixmaps;
    QString m_toolTip;
};
