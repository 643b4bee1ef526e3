import QtQuick
import Quorvel.Kit
import Quorvel.Screens.MenuBar

// One developer tool or profile in the panel's grid: its symbol in a tinted
// box, title and detail. A press shrinks it a little; a release within 40 of
// where it began runs it, one dragged further does not.
Item {
    id: tile
    property var entry: ({})
    property color tone: Theme.devAccent
    property bool isSelected: false
    property bool reduceMotion: false
    property bool isPressed: false
    signal hover(bool inside)
    signal activated()

    readonly property bool isEnabled: entry.enabled === true
    readonly property bool lit: isSelected && isEnabled

    implicitHeight: texts.y + texts.implicitHeight + 9
    opacity: isEnabled ? 1 : 0.55
    scale: isPressed && !reduceMotion ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("%1, %2").arg(entry.title || "").arg(entry.detail || "")
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: if (tile.isEnabled) tile.activated()

    Squircle {
        anchors.fill: parent
        radius: 14
        color: tile.lit ? Theme.selectionFill : Theme.raised
        borderWidth: tile.lit ? 1.5 : 1
        borderColor: tile.lit ? Theme.selectionLine : Theme.cardBorder
        // The highlight comes and goes as one: fill and border together.
        Behavior on color { enabled: !tile.reduceMotion; ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on borderColor { enabled: !tile.reduceMotion; ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }
    }

    Item {
        id: box
        x: 9
        y: 9
        width: 26
        height: 26
        Squircle {
            anchors.fill: parent
            radius: 7
            color: tile.isEnabled ? Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.14) : Theme.neutralTint
        }
        TileSymbol {
            anchors.fill: parent
            name: tile.entry.symbol || ""
            size: 15
            color: tile.isEnabled ? tile.tone : Theme.secondaryText
            isActive: tile.lit && !tile.reduceMotion
        }
    }

    Column {
        id: texts
        x: 9
        y: box.y + box.height + 8
        width: tile.width - 18
        spacing: 2
        Text {
            objectName: "tileTitle"
            width: parent.width
            text: tile.entry.title || ""
            textFormat: Text.PlainText
            font: Typography.font("caption", true)
            color: tile.isEnabled ? Theme.ink : Theme.secondaryText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(font.pixelSize * 0.85)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "tileDetail"
            width: parent.width
            text: tile.entry.detail || ""
            textFormat: Text.PlainText
            font: Typography.font("caption2")
            color: Theme.secondaryText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(font.pixelSize * 0.85)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    HoverHandler {
        enabled: tile.isEnabled
        onHoveredChanged: tile.hover(hovered)
    }
    MouseArea {
        anchors.fill: parent
        enabled: tile.isEnabled
        property point start
        onPressed: (mouse) => { start = Qt.point(mouse.x, mouse.y); tile.isPressed = true }
        onPositionChanged: (mouse) => tile.isPressed = true
        onReleased: (mouse) => {
            tile.isPressed = false
            if (Math.abs(mouse.x - start.x) < 40 && Math.abs(mouse.y - start.y) < 40)
                tile.activated()
        }
        onCanceled: tile.isPressed = false
    }
}
