import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Maintenance

// The memory card's panel: the split bar of memory in use, the legend of
// five figures and the pressure line.
Column {
    id: panel
    objectName: "memoryPanel"

    property MaintenanceViewModel model

    spacing: 10

    Item {
        id: bar
        objectName: "memoryBar"
        width: panel.width
        height: 14
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Arbeitsspeicher")
        Accessible.description: panel.model.memoryValue

        // The segments inside a capsule: drawn clipped to its outline.
        Canvas {
            id: canvas
            anchors.fill: parent
            readonly property var segments: panel.model.memorySegments
            property real s0: segments.length > 0 ? segments[0].fraction : 0
            property real s1: segments.length > 1 ? segments[1].fraction : 0
            property real s2: segments.length > 2 ? segments[2].fraction : 0
            property real s3: segments.length > 3 ? segments[3].fraction : 0
            Behavior on s0 { enabled: !KitEnvironment.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
            Behavior on s1 { enabled: !KitEnvironment.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
            Behavior on s2 { enabled: !KitEnvironment.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
            Behavior on s3 { enabled: !KitEnvironment.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
            onS0Changed: requestPaint()
            onS1Changed: requestPaint()
            onS2Changed: requestPaint()
            onS3Changed: requestPaint()
            onWidthChanged: requestPaint()
            Connections {
                target: Theme
                function onAppearanceChanged() { canvas.requestPaint() }
            }
            onPaint: {
                const ctx = getContext("2d")
                const w = width, h = height, r = h / 2
                ctx.reset()
                ctx.beginPath()
                ctx.moveTo(r, 0)
                ctx.lineTo(w - r, 0)
                ctx.arc(w - r, r, r, -Math.PI / 2, Math.PI / 2, false)
                ctx.lineTo(r, h)
                ctx.arc(r, r, r, Math.PI / 2, 3 * Math.PI / 2, false)
                ctx.closePath()
                ctx.fillStyle = Theme.neutralTint
                ctx.fill()
                ctx.clip()
                const fractions = [s0, s1, s2, s3]
                let x = 0
                for (let i = 0; i < fractions.length && i < segments.length; ++i) {
                    const sw = Math.max(0, fractions[i] * w)
                    ctx.globalAlpha = segments[i].opacity
                    ctx.fillStyle = Theme[segments[i].colour]
                    ctx.fillRect(x, 0, sw, h)
                    x += sw
                }
                ctx.globalAlpha = 1
            }
        }
        Squircle {
            anchors.fill: parent
            radius: 7
            color: "transparent"
            borderWidth: 1
            borderColor: Theme.cardBorder
        }
    }

    Row {
        spacing: 18
        Repeater {
            model: panel.model.memoryLegend
            Row {
                required property var modelData
                spacing: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + " " + modelData.value
                Item {
                    width: 10
                    height: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: Theme[modelData.colour]
                        opacity: modelData.opacity
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: "transparent"
                        visible: modelData.outlined
                        border.width: 1
                        border.color: Theme.cardBorder
                    }
                }
                Column {
                    KitText {
                        text: modelData.label
                        textStyle: "caption"
                        color: Theme.secondaryText
                    }
                    KitText {
                        text: modelData.value
                        textStyle: "caption"
                        bold: true
                    }
                }
            }
        }
    }

    KitText {
        objectName: "pressureLine"
        width: panel.width
        text: panel.model.pressureLine
        textStyle: "caption"
        color: panel.model.pressureIsHigh ? Theme.danger : Theme.secondaryText
        elide: Text.ElideRight
    }
}
