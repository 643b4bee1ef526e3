import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// One section button of the sidebar: symbol above title, selected or hovered.
Rectangle {
    id: row
    property string section
    property bool isSelected: false
    property int count: 0
    signal clicked()

    // A window too short for the regular rows beside the version line at
    // the sidebar's foot (the compact one): less room around the symbol.
    property bool tight: false
    implicitHeight: column.implicitHeight + (tight ? 12 : 24)
    radius: 12
    color: isSelected ? Theme.selectionFill : (area.containsMouse ? Theme.neutralTint : "transparent")
    border.width: isSelected ? 1.5 : 0
    border.color: Theme.selectionLine
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

    // A tab stop: Space or Return act as a click; the ring shows while
    // the user works with the keyboard.
    activeFocusOnTab: true
    Keys.onSpacePressed: row.clicked()
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    FocusRing { controlRadius: 12 }

    Accessible.role: Accessible.Button
    Accessible.name: SectionInfo.title(section)
    Accessible.selected: isSelected
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: row.clicked()

    Column {
        id: column
        anchors.centerIn: parent
        spacing: row.tight ? 4 : 6
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: SectionInfo.symbol(row.section)
            size: row.tight ? 22 : 26
            color: row.isSelected ? (row.section === "developer" ? Theme.devAccent : Theme.accent) : Theme.secondaryText
        }
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: row.section === "developer" ? mark : title
            Component {
                id: mark
                MavrixMark { font: Typography.font("subheadline", row.isSelected); proColor: Theme.ink; active: true }
            }
            Component {
                id: title
                Text {
                    text: SectionInfo.title(row.section)
                    font: Typography.font("subheadline", row.isSelected)
                    color: Theme.ink
                    textFormat: Text.PlainText
                }
            }
        }
    }

    Rectangle {
        objectName: "sidebarBadge"
        visible: row.count >= 1
        anchors { top: parent.top; right: parent.right; topMargin: 8; rightMargin: 8 }
        width: badge.implicitWidth + 14
        height: badge.implicitHeight + 4
        radius: height / 2
        color: Theme.accentSolid
        Accessible.name: qsTr("%1 verfügbar").arg(row.count)
        Text {
            id: badge
            anchors.centerIn: parent
            text: row.count
            font: Typography.font("caption", true)
            color: "white"
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.clicked()
    }
}
