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
    onActiveChanged: if (!active) window.hide()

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
