import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Shell
import Quorvel.Screens.MenuBar

// The small frameless window the tray icon opens around the menu-bar panel.
// Closes when it loses focus.
Window {
    id: window
    objectName: "trayPanel"
    title: qsTr("Quorvel-Menüleiste")
    flags: Qt.FramelessWindowHint | Qt.Popup
    width: 348
    height: content.implicitHeight + 24
    color: Theme.paper
    // An alert of the app (the helper offer) takes the keyboard for a while: the
    // panel and its process card stay for it.
    onActiveChanged: if (!active && !KitAlerts.isOpen) window.hide()

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.cardBorder
        radius: 10
    }

    MenuBarPanel {
        id: content
        objectName: "menuBarPanel"
        focus: true
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        onDone: window.hide()
    }
}
