import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The large on/off switch of a category row, marked "1" and "0". It shows
// isOn and never changes it: every click anywhere on it, Space and assistive
// technology run clicked(), and the owner flips its own state. The owner
// sets Accessible.name, saying what it switches.
T.AbstractButton {
    id: power

    property bool isOn: false

    // Qt's controls report their own accessible role and checked state over
    // Accessible.role: only a checkable button reads as a check box with its
    // state. Space toggles a checkable button by itself; the toggle is taken
    // back at once, so the state stays the owner's.
    checkable: true
    checked: isOn
    onToggled: checked = Qt.binding(() => power.isOn)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: 46
    implicitHeight: 18

    Accessible.description: isOn ? qsTr("an", "Schalterzustand") : qsTr("aus", "Schalterzustand")
    Accessible.checkable: true
    Accessible.ignored: !visible
    // A press or toggle by assistive technology does what a click does.
    Accessible.onPressAction: if (power.enabled) power.clicked()
    Accessible.onToggleAction: if (power.enabled) power.clicked()

    // A mark in the rounded face, its ink centred on whole pixels so that the
    // digits stay crisp at 1x.
    component Mark: Item {
        property alias text: label.text
        property alias color: label.color
        Accessible.ignored: true
        Text {
            id: label
            readonly property rect ink: metrics.tightBoundingRect(text)
            x: Math.round((parent.width - ink.width) / 2 - ink.x)
            y: Math.round((parent.height - ink.height) / 2 - ink.y - metrics.ascent)
            font: Typography.sized(10, true)
            renderType: Text.NativeRendering
            textFormat: Text.PlainText
        }
        FontMetrics { id: metrics; font: label.font }
    }

    // The whole capsule takes the pointer's clicks; the button keeps the
    // keys. Quick successive clicks each count, as on the Mac.
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: power.clicked()
        onDoubleClicked: power.clicked()
    }

    contentItem: Item {}

    background: Item {
        Squircle {
            id: track
            anchors.fill: parent
            capsule: true
            color: Theme.neutralTint
            borderWidth: 1
            borderColor: area.containsMouse ? Theme.accent : Theme.cardBorder
            Behavior on borderColor { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        Row {
            anchors.fill: parent
            Mark { width: parent.width / 2; height: parent.height; text: "1"; color: Theme.secondaryText }
            Mark { width: parent.width / 2; height: parent.height; text: "0"; color: Theme.secondaryText }
        }
        Squircle {
            id: knob
            width: 21
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            x: power.isOn ? 2 : parent.width - width - 2
            capsule: true
            color: power.isOn ? Theme.accentSolid
                              : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.55)
            Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.9 } }
            Mark {
                anchors.fill: parent
                text: power.isOn ? "1" : "0"
                color: "white"
            }
        }
        FocusRing {
            target: parent
            hasFocus: power.activeFocus
            capsuleShape: true
        }
    }
}
