import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Developer

// The process card's answer button: calm ("ruhig") for ordinary choices,
// serious and filled ("ernst") for the confirming one. A press counts only
// when it is released near where it began; the host's keyboard selection
// shows as a ring around it, it takes no focus itself.
Item {
    id: knopf

    property string title
    property string tone: "ruhig"
    property bool chosen: false
    property bool isHovered: false
    property bool isPressed: false
    readonly property bool isSerious: tone === "ernst"
    readonly property color flaeche: isSerious ? (isPressed ? Theme.dangerSolidHover : Theme.dangerSolid)
                                               : (isPressed ? Theme.accentTint : Theme.raised)
    signal action()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 30

    Accessible.role: Accessible.Button
    Accessible.name: title
    // A hidden answer (no question, no result) is no control to move to.
    Accessible.ignored: !visible
    Accessible.onPressAction: knopf.action()

    Squircle {
        id: shape
        anchors.fill: parent
        radius: 7
        color: knopf.flaeche
        borderWidth: knopf.isSerious ? 0 : 1
        borderColor: knopf.isHovered ? Theme.accent : Theme.cardBorder
        Behavior on color {
            enabled: !KitEnvironment.reduceMotion
            ColorAnimation { duration: 300; easing.type: Easing.OutCubic }
        }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: knopf.title
        font: Typography.font("caption", true)
        color: knopf.isSerious ? "white" : Theme.accent
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        Accessible.ignored: true
    }
    Squircle {
        objectName: "keyMark"
        visible: knopf.chosen
        anchors.fill: parent
        anchors.margins: -3
        radius: 9
        borderWidth: 2
        borderColor: Theme.devAccent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        containmentMask: shape
        hoverEnabled: true
        property point start
        onEntered: knopf.isHovered = true
        onExited: knopf.isHovered = false
        onPressed: mouse => {
            start = Qt.point(mouse.x, mouse.y)
            knopf.isPressed = true
        }
        onPositionChanged: mouse => {
            if (pressed)
                knopf.isPressed = true
        }
        onReleased: mouse => {
            knopf.isPressed = false
            if (DevCardGeometry.pressRunsAction(start, Qt.point(mouse.x, mouse.y)))
                knopf.action()
        }
        onCanceled: knopf.isPressed = false
    }
}
