import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens

// The thin capsule progress bar with its caption line: a known fraction fills
// the track with a light sweeping over the fill and shows its percentage;
// without one a short segment glides through the track. One repeating phase
// drives both, and only while the bar can be seen.
Item {
    id: bar

    // 0…1, or undefined/null for open-ended work.
    property var fraction: undefined
    // Finished text, shown verbatim on one line.
    property string label
    // The tooltip of the whole bar; empty: none.
    property string detail
    property real barHeight: 8

    readonly property bool hasFraction: UpdateProgress.hasFraction(fraction)
    readonly property bool reduceMotion: KitEnvironment.reduceMotion
    readonly property bool onScreen: visible && opacity > 0 && Window.window !== null
                                     && Window.window.visible && Window.window.visibility !== Window.Minimized
    property real phase: 0

    implicitWidth: 200
    implicitHeight: caption.height + 5 + barHeight

    Tooltip.text: detail
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label
    Accessible.description: UpdateProgress.accessibleValue(fraction)

    NumberAnimation on phase {
        id: motion
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        running: bar.onScreen && !bar.reduceMotion
        onRunningChanged: if (!running) bar.phase = 0
    }

    Item {
        id: caption
        width: parent.width
        height: Math.max(labelText.implicitHeight, percentText.implicitHeight)

        KitText {
            id: labelText
            objectName: "progressLabel"
            anchors.left: parent.left
            anchors.right: percentText.visible ? percentText.left : parent.right
            anchors.rightMargin: percentText.visible ? 6 + 4 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: bar.label
            textStyle: "caption"
            color: Theme.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
        KitText {
            id: percentText
            objectName: "progressPercent"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.hasFraction
            text: UpdateProgress.percentText(bar.fraction)
            textStyle: "caption"
            bold: true
            color: Theme.accent
        }
    }

    Item {
        id: track
        objectName: "progressTrack"
        y: caption.height + 5
        width: parent.width
        height: bar.barHeight
        clip: true

        Squircle {
            anchors.fill: parent
            capsule: true
            color: Theme.neutralTint
            borderWidth: 1
            borderColor: Theme.cardBorder
        }

        Item {
            id: fill
            objectName: "progressFill"
            visible: bar.hasFraction
            height: parent.height
            width: UpdateProgress.fillWidth(track.width, bar.fraction, track.height)
            clip: true
            Behavior on width { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }

            Squircle {
                anchors.fill: parent
                capsule: true
                color: Theme.accentSolid
            }
            Rectangle {
                visible: !bar.reduceMotion && motion.running
                x: UpdateProgress.sweepOffset(fill.width, bar.phase)
                width: UpdateProgress.sweepWidth
                height: parent.height
                radius: height / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.45) }
                    GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
        }

        // The segment is cut to the track's ends by shortening it, so its
        // round ends stay inside the capsule.
        Squircle {
            id: segment
            objectName: "progressSegment"
            readonly property real length: UpdateProgress.segmentWidth(track.width)
            readonly property real offset: UpdateProgress.segmentOffset(track.width, bar.phase, bar.reduceMotion)
            readonly property real start: Math.max(0, offset)
            readonly property real end: Math.min(track.width, offset + length)
            visible: !bar.hasFraction && end > start
            x: start
            width: Math.max(0, end - start)
            height: parent.height
            capsule: true
            color: Theme.accentSolid
        }
    }
}
