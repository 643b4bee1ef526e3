/*
 * Exports the tray item as a D-Bus object under its own service name and announces it to the
 * watcher; a tray host then reads picture and tooltip as properties and calls the slots on clicks.
 * The setters store a new value first and then emit a signal that carries no data, so the host has
 * to read the property again. Registration counts from the moment the call is sent, since the
 * answer comes later; a refusal takes the item off the bus before refused() goes out.
 */
#include "TrayIconItem.h"

#include <QDBusPendingCallWatcher>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace {
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// Only counts up, so each item of the process gets a name of its own: the second one in process
// 4711 is org.kde.StatusNotifierItem-4711-2.
int g_trayItems = 0;
} // namespace

// Travels as the D-Bus structure (iiay); the reading operator must take the fields in the same
// order.
QDBusArgument &operator<<(QDBusArgument &argument, const TrayItemPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TrayItemPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const TrayItemToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TrayItemToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

TrayIconItem::TrayIconItem(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++g_trayItems))
{
    qDBusRegisterMetaType<TrayItemPixmap>();
    qDBusRegisterMetaType<TrayItemPixmaps>();
    qDBusRegisterMetaType<TrayItemToolTip>();
}

TrayIconItem::~TrayIconItem() { unregister(); }

bool TrayIconItem::registerWithWatcher()
{
    if (!m_bus.isConnected())
        return false;
    if (!m_onBus) {
        // The object comes before the name, so that whoever sees the name can already read the
        // item. If the name is not granted, the object goes too, or the next try would find its
        // path taken.
        if (!m_bus.registerObject(kItemPath, this,
                                  QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots
                                      | QDBusConnection::ExportAllSignals))
            return false;
        if (!m_bus.registerService(m_service)) {
            m_bus.unregisterObject(kItemPath);
            return false;
        }
        m_onBus = true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kItemWatcher, QStringLiteral("/StatusNotifierWatcher"), kItemWatcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // Counted as registered at once; a refusal by the watcher leaves the bus
    // and lets the caller fall back to another icon.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // An error that arrives while the item is off the bus is dropped.
        if (w->isError() && m_onBus) {
            unregister();
            emit refused();
        }
    });
    m_registered = true;
    return true;
}

void TrayIconItem::unregister()
{
    if (!m_onBus)
        return;
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(kItemPath);
    m_onBus = false;
    m_registered = false;
}

// Ratio 1.0 keeps a picture at its size in real pixels, and ARGB32 takes the premultiplied alpha
// out again. Each pixel fills four bytes, alpha first: 22 x 22 gives 1936 bytes, and opaque black
// is FF 00 00 00. An icon without sizes leaves an empty list.
void TrayIconItem::setIcon(const QIcon &icon)
{
    TrayItemPixmaps pixmaps;
    for (const QSize &size : icon.availableSizes()) {
        const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        TrayItemPixmap p{image.width(), image.height(), QByteArray()};
        p.bytes.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<quint32 *>(p.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps << p;
    }
    m_pixmaps = pixmaps;
    emit NewIcon();
}

void TrayIconItem::setToolTip(const QString &text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    emit NewToolTip();
}

// The text goes out as the title; the body stays empty.
TrayItemToolTip TrayIconItem::toolTip() const { return {QString(), {}, m_toolTip, QString()}; }

void TrayIconItem::Activate(int x, int y) { emit activated(QPoint(x, y)); }

// A middle click does what a click does.
void TrayIconItem::SecondaryActivate(int x, int y) { emit activated(QPoint(x, y)); }

void TrayIconItem::ContextMenu(int x, int y) { emit contextMenuRequested(QPoint(x, y)); }

void TrayIconItem::Scroll(int, const QString &) {}

#include "moc_TrayIconItem.cpp"
