import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// One segment of PelkamSwitch.
T.AbstractButton {
    id: segment

    property bool isSelected: false
    property real segmentWidth: 84

    readonly property bool hoverFill: hovered && enabled

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: segmentWidth
    implicitHeight: 30
    opacity: enabled ? 1 : 0.45

    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: isSelected
    Accessible.selected: isSelected
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: if (segment.enabled) segment.clicked()
    Accessible.onToggleAction: if (segment.enabled) segment.clicked()

    contentItem: Text {
        text: segment.text
        font: Typography.font("caption", true)
        color: segment.isSelected ? "white" : Theme.accent
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        Squircle {
            anchors.fill: parent
            radius: 7
            color: segment.isSelected ? (segment.hoverFill ? Theme.accentSolidHover : Theme.accentSolid)
                 : segment.pressed ? Theme.accentTint
                 : segment.hoverFill ? Theme.raised
                 : "transparent"
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        FocusRing {
            target: parent
            hasFocus: segment.activeFocus
            controlRadius: 7
        }
    }
}
