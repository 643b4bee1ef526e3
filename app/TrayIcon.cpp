#include "TrayIcon.h"

#include "BackgroundMode.h"
#include "Defaults.h"
#include "ShellActions.h"
#include "Theme.h"
#include "TrayHostWatch.h"
#include "TrayPeek.h"
#include "TraySymbol.h"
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
constexpr int kPanelFirstFrameWaitMs = 3000;
} // namespace

TrayIcon::TrayIcon(QQmlEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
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
    m_host = new TrayHostWatch(QDBusConnection::sessionBus(), this);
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

bool TrayIcon::isShown() const { return m_icon && m_icon->isVisible() && isTrayAvailable(); }

// Qt's own check is asked only when a host is known (or there is no session
// bus, so only an X11 tray is possible): its first "no" would stay for good.
bool TrayIcon::isTrayAvailable() const
{
    if (m_host->hasBus() && !m_host->isPresent())
        return false;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// A new host knows nothing of the item: shown again, it registers anew.
void TrayIcon::hostChanged()
{
    if (m_icon && m_icon->isVisible())
        m_icon->hide();
    setVisibleFromSettings();
}

void TrayIcon::setVisibleFromSettings()
{
    const QVariant v = Defaults::shared().value(kShowsIcon);
    const bool wanted = v.typeId() != QMetaType::Bool || v.toBool();
    if (!wanted || !isTrayAvailable()) {
        if (m_icon)
            m_icon->hide();
        return;
    }
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        m_menu = new QMenu;
        m_menu->addAction(tr("Quorvel öffnen"), [] { BackgroundMode::shared().showMainWindow(); });
        m_menu->addSeparator();
        m_menu->addAction(tr("Beenden"), [] { ShellActions::shared().requestQuit(); });
        m_icon->setContextMenu(m_menu);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                click();
        });
    }
    refresh();
    m_icon->show();
    QTimer::singleShot(0, this, [this] {
        if (isShown())
            preparePanel();
    });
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
    if (!m_icon)
        return;
    const UpdateCenter &center = UpdateCenter::shared();
    const bool checking = center.isChecking();
    const int count = checking ? 0 : int(center.available().size());
    // A template image: the tray's text colour of the current appearance.
    const QColor tint = Theme::shared().isDark() ? Qt::white : Qt::black;
    m_icon->setIcon(icon(checking, count, tint));
    m_icon->setToolTip(label(checking, count));
}

bool TrayIcon::makePanel()
{
    if (m_panel)
        return true;
    // A click before the preparation got this far makes the panel now: the
    // synchronous component completes a load still running on the loader thread.
    std::unique_ptr<QQmlComponent> own;
    QQmlComponent *component = m_component;
    if (!component || !component->isReady()) {
        own = std::make_unique<QQmlComponent>(&m_engine, kPanel);
        component = own.get();
    }
    QObject *made = component->create();
    m_panel = qobject_cast<QQuickWindow *>(made);
    if (!m_panel) {
        qWarning("Menüleisten-Fenster: %s", qPrintable(component->errorString()));
        delete made;
    }
    if (m_component)
        m_component->deleteLater();
    // Made by a click halfway through the preparation: only the drawing is left.
    if (m_panel && (m_prep == Prep::waiting || m_prep == Prep::compiling)) {
        m_prep = Prep::making;
        QTimer::singleShot(0, this, &TrayIcon::drawPanelAhead);
    }
    return m_panel;
}

void TrayIcon::preparePanel()
{
    if (m_prep != Prep::none)
        return;
    m_prep = Prep::waiting;
    auto started = std::make_shared<bool>(false);
    auto start = [this, started] {
        if (std::exchange(*started, true))
            return;
        QTimer::singleShot(0, this, &TrayIcon::compilePanel);
    };
    // A window that has not drawn yet draws its first frame when it is
    // exposed; one that has draws a frame with nothing changed at once.
    bool waits = false;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        auto *window = qobject_cast<QQuickWindow *>(w);
        if (window && window != m_panel && window->isVisible()) {
            connect(window, &QQuickWindow::frameSwapped, this, start, Qt::SingleShotConnection);
            window->update();
            waits = true;
        }
    }
    if (waits)
        QTimer::singleShot(kPanelFirstFrameWaitMs, this, start);
    else
        start();
}

void TrayIcon::compilePanel()
{
    if (m_prep != Prep::waiting)
        return;
    m_prep = Prep::compiling;
    m_component = new QQmlComponent(&m_engine, kPanel, QQmlComponent::Asynchronous, this);
    if (!m_component->isLoading()) {
        QTimer::singleShot(0, this, &TrayIcon::makePanelAhead);
        return;
    }
    connect(m_component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            QTimer::singleShot(0, this, &TrayIcon::makePanelAhead);
    });
}

void TrayIcon::makePanelAhead()
{
    if (m_prep != Prep::compiling)
        return;
    m_prep = Prep::making;
    if (!makePanel()) {
        m_prep = Prep::done;
        emit panelPrepared();
        return;
    }
    QTimer::singleShot(0, this, &TrayIcon::drawPanelAhead);
}

// Drawn once while hidden, the scene, the shapes' pictures and the glyphs
// are ready for the first click. Only the software scene graph draws a hidden
// window in place; others would set up a renderer of its own for it.
void TrayIcon::drawPanelAhead()
{
    if (m_prep != Prep::making)
        return;
    QSGRendererInterface *renderer = m_panel ? m_panel->rendererInterface() : nullptr;
    if (renderer && !m_panel->isVisible() && renderer->graphicsApi() == QSGRendererInterface::Software) {
        // The window takes its content's height as the first layout settles,
        // which is during the first drawing: drawn again at the final size.
        for (int round = 0; round < 3; ++round) {
            const QSize drawn = m_panel->size();
            (void)m_panel->grabWindow();
            if (m_panel->size() == drawn)
                break;
        }
    }
    m_prep = Prep::done;
    emit panelPrepared();
}

void TrayIcon::showPanel()
{
    if (!makePanel()) {
        BackgroundMode::shared().showMainWindow();
        return;
    }
    if (m_panel->isVisible())
        return;
    const QRect iconRect = m_icon ? m_icon->geometry() : QRect();
    const QPoint anchor = iconRect.isValid() ? iconRect.bottomLeft() : QCursor::pos();
    QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    QPoint at(anchor.x() - m_panel->width() / 2, anchor.y() + 4);
    if (area.isValid()) {
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_panel->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - m_panel->height())));
    }
    m_panel->setPosition(at);
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
}

void TrayIcon::click() { showPanel(); }

#include "moc_TrayIcon.cpp"
