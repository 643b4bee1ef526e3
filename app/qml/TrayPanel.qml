import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Shell

// The small frameless window the tray icon opens: the sections, the main
// window, quitting. Closes when it loses focus.
Window {
    id: panel
    objectName: "trayPanel"
    flags: Qt.FramelessWindowHint | Qt.Popup
    width: 300
    height: content.implicitHeight + 24
    color: Theme.paper
    onActiveChanged: if (!active) panel.hide()

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.cardBorder
        radius: 10
    }

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 6
        Row {
            spacing: 8
            AppIcon { size: 28; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Quorvel")
                font: Typography.font("headline", true)
                color: Theme.ink
            }
        }
        Repeater {
            model: DashboardModel.tiles
            Rectangle {
                required property var modelData
                width: content.width
                height: 40
                radius: 9
                color: rowArea.containsMouse ? Theme.neutralTint : Theme.raised
                border.width: 1
                border.color: Theme.cardBorder
                Row {
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    spacing: 8
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: SectionInfo.symbol(modelData.section)
                        size: 14
                        color: modelData.section === "developer" ? Theme.devAccent : Theme.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: SectionInfo.title(modelData.section)
                        font: Typography.font("subheadline", true)
                        color: Theme.ink
                    }
                }
                Text {
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    text: modelData.value
                    font: Typography.font("subheadline")
                    color: Theme.secondaryText
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: { panel.hide(); ShellActions.showSection(modelData.section) }
                }
            }
        }
        Row {
            spacing: 8
            SecondaryButton { text: qsTr("Quorvel öffnen"); onClicked: { panel.hide(); ShellActions.open("main") } }
            SecondaryButton { text: qsTr("Beenden"); onClicked: { panel.hide(); ShellActions.requestQuit() } }
        }
    }
}
