#include "TrayIcon.h"

#include "BackgroundMode.h"
#include "Defaults.h"
#include "ShellActions.h"
#include "Theme.h"
#include "TrayHostWatch.h"
#include "TrayIconItem.h"
#include "TrayPeek.h"
#include "TraySymbol.h"
#include "WindowAhead.h"
#include "MenuBarPanelModel.h"
#include "SelfUpdater.h"
#include "UpdateCenter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QtMath>
#include <QPixmap>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
const QString kShowsIcon = QStringLiteral("showsMenuBarIcon");
const QString kTiles = QStringLiteral("devTiles");

// The app comes forward: its visible panel, else its main window.
void activateApp(QQuickWindow *panel)
{
    QWindow *target = panel && panel->isVisible() ? panel : nullptr;
    if (!target) {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->objectName() == QLatin1String("main"))
                target = w;
        }
    }
    if (target) {
        target->raise();
        target->requestActivate();
    }
}
const QUrl kPanel(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/TrayPanel.qml"));
// The windows shown at start draw their first frame before the panel takes
// its turns; one that never draws (not exposed) holds the panel back only so long.
} // namespace

TrayIcon::TrayIcon(QQmlEngine &engine, QObject *parent)
    : TrayIcon(engine, QDBusConnection::sessionBus(), parent)
{
}

TrayIcon::TrayIcon(QQmlEngine &engine, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_bus(bus)
{
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == kShowsIcon)
            setVisibleFromSettings();
        // A new tile list is shown at once: a closed panel opens for a look.
        if (key == kTiles)
            TrayPeek::peek();
    });
    TrayPeek::setTray(this);
    MenuBarPanelModel::Environment env;
    env.activate = [this] { activateApp(m_panel); };
    env.checkForUpdates = [] {
        // Without a started updater there is nothing to ask.
        if (SelfUpdater::shared().isRunning())
            SelfUpdater::shared().checkForUpdates();
    };
    MenuBarPanelModel::setShellEnvironment(env);
    UpdateCenter &center = UpdateCenter::shared();
    connect(&center, &UpdateCenter::isCheckingChanged, this, &TrayIcon::refresh);
    connect(&center, &UpdateCenter::listsChanged, this, &TrayIcon::refresh);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &TrayIcon::refresh);
    m_host = new TrayHostWatch(m_bus, this);
    connect(m_host, &TrayHostWatch::hostChanged, this, &TrayIcon::hostChanged);
}

TrayIcon::~TrayIcon()
{
    TrayPeek::setTray(nullptr);
    MenuBarPanelModel::setShellEnvironment({});
    delete m_panel;
    delete m_menu;
}

QString TrayIcon::label(bool isChecking, int availableCount)
{
    if (isChecking)
        return tr("Quorvel, sucht nach Updates");
    if (availableCount < 1)
        return tr("Quorvel");
    return tr("Quorvel, %n Updates verfügbar", nullptr, availableCount);
}

bool TrayIcon::isShown() const
{
    if (m_item && m_item->isRegistered())
        return isTrayAvailable();
    return m_icon && m_icon->isVisible() && isTrayAvailable();
}

// Qt's own check is asked only when a host is known (or there is no session
// bus, so only an X11 tray is possible): its first "no" would stay for good.
bool TrayIcon::isTrayAvailable() const
{
    if (m_host->hasBus())
        return m_host->isPresent();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// A new host knows nothing of the item: shown again, it registers anew.
void TrayIcon::hostChanged()
{
    if (m_icon && m_icon->isVisible())
        m_icon->hide();
    if (m_item)
        m_item->unregister();
    setVisibleFromSettings();
}

void TrayIcon::setVisibleFromSettings()
{
    const QVariant v = Defaults::shared().value(kShowsIcon);
    const bool wanted = v.typeId() != QMetaType::Bool || v.toBool();
    if (!wanted || !isTrayAvailable()) {
        if (m_icon)
            m_icon->hide();
        if (m_item)
            m_item->unregister();
        return;
    }
    if (!m_menu) {
        m_menu = new QMenu;
        m_menu->addAction(tr("Quorvel öffnen"), [] { BackgroundMode::shared().showMainWindow(); });
        m_menu->addSeparator();
        m_menu->addAction(tr("Beenden"), [] { ShellActions::shared().requestQuit(); });
    }
    // The host on the bus gets our own item, which hears where the click
    // was; Qt's icon stays for an X11 tray, and for a bus that refused ours.
    if (m_host->hasBus() && !m_item) {
        m_item = new TrayIconItem(m_bus, this);
        connect(m_item, &TrayIconItem::activated, this, &TrayIcon::showPanelAt);
        connect(m_item, &TrayIconItem::contextMenuRequested, this, [this](const QPoint &at) { m_menu->popup(at); });
        connect(m_item, &TrayIconItem::refused, this, &TrayIcon::showQtIcon);
    }
    refresh();
    if (!m_item || !m_item->registerWithWatcher())
        showQtIcon();
    QTimer::singleShot(0, this, [this] {
        if (isShown())
            preparePanel();
    });
}

void TrayIcon::showQtIcon()
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setContextMenu(m_menu);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                click();
        });
        refresh();
    }
    m_icon->show();
}

QImage TrayIcon::image(bool isChecking, int availableCount, const QColor &tint, int pixels)
{
    const QImage symbol = TraySymbol::image(pixels, isChecking, tint);
    if (isChecking || availableCount < 1)
        return symbol;
    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPixelSize(std::max(9, pixels * 13 / 22));
    const QString count = QLocale().toString(availableCount);
    const int textWidth = qCeil(QFontMetricsF(font).horizontalAdvance(count));
    const int gap = std::max(2, pixels / 7);
    QImage out(textWidth + gap + pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(tint);
    painter.drawText(QRect(0, 0, textWidth, pixels), Qt::AlignVCenter | Qt::AlignLeft, count);
    painter.drawImage(QPoint(textWidth + gap, 0), symbol);
    painter.end();
    return out;
}

// Drawn for each size panels ask for, so that none is a scaled copy.
QIcon TrayIcon::icon(bool isChecking, int availableCount, const QColor &tint)
{
    QIcon result;
    for (int pixels : {16, 22, 24, 32, 48})
        result.addPixmap(QPixmap::fromImage(image(isChecking, availableCount, tint, pixels)));
    return result;
}

void TrayIcon::refresh()
{
    if (!m_icon && !m_item)
        return;
    const UpdateCenter &center = UpdateCenter::shared();
    const bool checking = center.isChecking();
    const int count = checking ? 0 : int(center.available().size());
    // A template image: the tray's text colour of the current appearance.
    const QColor tint = Theme::shared().isDark() ? Qt::white : Qt::black;
    const QIcon picture = icon(checking, count, tint);
    if (m_icon) {
        m_icon->setIcon(picture);
        m_icon->setToolTip(label(checking, count));
    }
    if (m_item) {
        m_item->setIcon(picture);
        m_item->setToolTip(label(checking, count));
    }
}

bool TrayIcon::makePanel()
{
    if (m_panel)
        return true;
    // Made before the preparation compiled it, the synchronous component
    // completes a load still running on the loader thread; after, it finds
    // the type compiled.
    QQmlComponent component(&m_engine, kPanel);
    QObject *made = component.create();
    m_panel = qobject_cast<QQuickWindow *>(made);
    if (!m_panel) {
        qWarning("Menüleisten-Fenster: %s", qPrintable(component.errorString()));
        delete made;
        return false;
    }
    const auto follow = [this] {
        if (m_panel && m_panel->isVisible())
            placePanel();
    };
    connect(m_panel, &QWindow::widthChanged, this, follow);
    connect(m_panel, &QWindow::heightChanged, this, follow);
    return true;
}

void TrayIcon::preparePanel()
{
    if (m_ahead)
        return;
    m_ahead = new WindowAhead(m_engine, kPanel, [this] { return makePanel() ? m_panel.data() : nullptr; }, this);
    connect(m_ahead, &WindowAhead::finished, this, &TrayIcon::panelPrepared);
    m_ahead->start();
}

bool TrayIcon::isPanelPrepared() const { return m_ahead && m_ahead->isFinished(); }

void TrayIcon::showPanel()
{
    const QRect iconRect = m_icon ? m_icon->geometry() : QRect();
    showPanelAt(iconRect.isValid() ? iconRect.bottomLeft() : QCursor::pos());
}

void TrayIcon::showPanelAt(const QPoint &anchor)
{
    if (!makePanel()) {
        BackgroundMode::shared().showMainWindow();
        return;
    }
    if (m_panel->isVisible())
        return;
    m_anchor = anchor;
    placePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
}

// Centred below the anchor, within the screen the anchor is on; again when
// the shown panel grows (its tiles arrive after it opened).
void TrayIcon::placePanel()
{
    if (!m_panel)
        return;
    const QScreen *screen = QGuiApplication::screenAt(m_anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QPoint at(m_anchor.x() - m_panel->width() / 2, m_anchor.y() + 4);
    if (area.isValid()) {
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - m_panel->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_panel->height())));
    }
    if (m_panel->position() != at)
        m_panel->setPosition(at);
}

void TrayIcon::click() { showPanel(); }

#include "moc_TrayIcon.cpp"
