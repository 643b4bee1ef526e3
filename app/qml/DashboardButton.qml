import QtQuick
import Quorvel.Kit

// The sidebar's way back to the dashboard page.
Rectangle {
    id: button
    signal clicked()
    implicitHeight: 34
    radius: 9
    color: area.containsMouse ? Theme.neutralTint : "transparent"
    border.width: 1
    border.color: area.containsMouse ? Theme.accent : Theme.cardBorder
    // A tab stop: Space or Return act as a click; the ring shows while
    // the user works with the keyboard.
    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    FocusRing { controlRadius: 9 }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Dashboard")
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: button.clicked()
    Tooltip.text: qsTr("Übersicht mit allen drei Bereichen")

    Row {
        anchors.centerIn: parent
        spacing: 8
        SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "square.grid.2x2"; size: 15; color: Theme.accent }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Dashboard")
            font: Typography.font("subheadline", true)
            color: Theme.ink
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
