import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Shell
import Quorvel.Screens.MenuBar

// The frameless window under the tray icon around the menu-bar panel, 360
// wide and as tall as its content. It hides when it loses the activation.
// A tool window that the window manager leaves where it is put, not a popup:
// the accessibility bridge leaves popup windows out of the tree, and a screen
// reader would never see the panel.
Window {
    id: window
    objectName: "trayPanel"
    title: qsTr("Quorvel-Menüleiste")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint
    width: 360
    height: Math.max(1, Math.ceil(content.implicitHeight))
    color: Theme.paper
    property alias panel: content
    // An alert of the app (the helper offer) takes the keyboard for a while: the
    // panel and its process card stay for it.
    onActiveChanged: if (!active && !KitAlerts.isOpen) window.hide()
    onVisibleChanged: if (visible) content.appear()

    MenuBarPanel {
        id: content
        objectName: "menuBarPanel"
        width: window.width
        model: MenuBarPanelModel {}
        foundVersion: SelfUpdater.foundVersion
        hasResult: SelfUpdater.hasResult
        onDismiss: window.hide()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.cardBorder
    }
}
