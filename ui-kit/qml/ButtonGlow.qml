import QtQuick
import Quorvel.Kit

// The soft hover halo behind a button: its shape in the glow colour, inset
// one point, casting a 55 % shadow of the same colour.
Squircle {
    property Item control: parent
    property real controlRadius: 9
    property color tone: Theme.accent
    property bool shown: false

    readonly property real room: 16
    anchors.fill: control
    anchors.margins: -room
    inset: room + 1
    radius: controlRadius
    color: tone
    glowColor: Qt.rgba(tone.r, tone.g, tone.b, 0.55)
    glowRadius: 7
    enabled: false
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1.0, 1, 1] } }
}
