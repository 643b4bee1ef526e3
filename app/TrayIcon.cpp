#include "TrayIcon.h"

#include "BackgroundMode.h"
#include "Defaults.h"
#include "MenuBarIcon.h"
#include "ShellActions.h"
#include "Theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {
const QString kShowsIcon = QStringLiteral("showsMenuBarIcon");
const QUrl kPanel(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/TrayPanel.qml"));
} // namespace

TrayIcon::TrayIcon(QQmlEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == kShowsIcon)
            setVisibleFromSettings();
    });
}

TrayIcon::~TrayIcon()
{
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

bool TrayIcon::isShown() const { return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::setVisibleFromSettings()
{
    const QVariant v = Defaults::shared().value(kShowsIcon);
    const bool wanted = v.typeId() != QMetaType::Bool || v.toBool();
    if (!wanted || !QSystemTrayIcon::isSystemTrayAvailable()) {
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
                showPanel();
        });
    }
    // A template image: the tray's text colour of the current appearance.
    const QColor tint = Theme::shared().isDark() ? Qt::white : Qt::black;
    m_icon->setIcon(MenuBarIcon::icon(false, tint));
    m_icon->setToolTip(label(false, 0));
    m_icon->show();
}

void TrayIcon::showPanel()
{
    if (!m_panel) {
        QQmlComponent component(&m_engine, kPanel);
        QObject *made = component.create();
        m_panel = qobject_cast<QQuickWindow *>(made);
        if (!m_panel) {
            qWarning("Menüleisten-Fenster: %s", qPrintable(component.errorString()));
            delete made;
            BackgroundMode::shared().showMainWindow();
            return;
        }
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
    m_panel->requestActivate();
}
