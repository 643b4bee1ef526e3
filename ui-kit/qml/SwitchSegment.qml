import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// One segment of PelkamSwitch: read as a radio button named by its title,
// described by the name of the control it belongs to.
T.RadioButton {
    id: segment

    property bool isSelected: false
    property real segmentWidth: 84
    // The accessible name of the segmented control.
    property string groupName

    // Qt reports a radio button with its checked state (its own role for a
    // button overrides Accessible.role). The state is the owner's: a toggle
    // by a click or Space is taken back at once.
    autoExclusive: false
    checked: isSelected
    onToggled: checked = Qt.binding(() => segment.isSelected)

    readonly property bool hoverFill: hovered && enabled

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: segmentWidth
    implicitHeight: 30
    opacity: enabled ? 1 : 0.45

    Accessible.name: text
    Accessible.description: groupName
    // Said outright: Qt left it unset on segments of a settings page.
    Accessible.checkable: true
    Accessible.selected: isSelected
    Accessible.ignored: !visible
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
