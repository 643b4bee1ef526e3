import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.MenuBar

// The gear beside the add-on pill: opens the developer settings.
T.AbstractButton {
    id: gear
    property string label
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: 24
    implicitHeight: 24

    Accessible.role: Accessible.Button
    Accessible.name: label
    Tooltip.text: label

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: "gearshape"
            size: 11
            weight: "semibold"
            color: gear.hovered ? Theme.devAccent : Theme.secondaryText
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
    }
    background: Rectangle {
        radius: width / 2
        color: gear.hovered ? Theme.devTint : Theme.neutralTint
        border.width: 1
        border.color: gear.hovered ? Qt.rgba(Theme.devAccent.r, Theme.devAccent.g, Theme.devAccent.b, 0.4) : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
}
