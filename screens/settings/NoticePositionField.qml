import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Settings

// One place of the miniature screen where notices can appear.
T.AbstractButton {
    id: field

    property string title
    property bool isSelected: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: 40
    implicitHeight: 26

    Tooltip.text: title
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: isSelected
    Accessible.onPressAction: field.clicked()

    background: Item {
        // Hovering changes at once; the choice fades in over it.
        Squircle {
            anchors.fill: parent
            radius: 5
            color: field.hovered ? Theme.accentTint : Theme.neutralTint
            borderWidth: 1
            borderColor: Theme.cardBorder
        }
        Squircle {
            anchors.fill: parent
            radius: 5
            color: Theme.accentSolid
            borderWidth: 1
            borderColor: Theme.accentSolid
            opacity: field.isSelected ? 1 : 0
            Behavior on opacity {
                enabled: !KitEnvironment.reduceMotion
                NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
            }
        }
        FocusRing {
            target: parent
            hasFocus: field.activeFocus
            controlRadius: 5
        }
    }
}
