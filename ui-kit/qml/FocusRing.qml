import QtQuick
import Quorvel.Kit

// The keyboard focus ring: a 2-point line 1 to 3 points outside `target`,
// shown only while `hasFocus` and the user works with the keyboard.
Squircle {
    property Item target: parent
    property bool hasFocus: target ? target.activeFocus : false
    property real controlRadius: 9
    property bool capsuleShape: false

    readonly property bool shown: hasFocus && KeyboardUse.isTyping

    anchors.fill: target
    anchors.margins: -3
    radius: controlRadius + 3
    capsule: capsuleShape
    borderWidth: 2
    borderColor: Theme.accent
    enabled: false
    visible: shown
}
