import QtQuick
import Quorvel.Kit

// Label and percentage over a capsule bar; a negative fraction runs
// indeterminate.
Item {
    id: bar

    property real fraction: -1
    property string label
    property real barHeight: 8

    readonly property bool determinate: fraction >= 0

    implicitHeight: labelRow.height + 5 + barHeight
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label

    Item {
        id: labelRow
        width: parent.width
        height: labelText.implicitHeight
        KitText {
            id: labelText
            width: parent.width - (percent.visible ? percent.implicitWidth + 8 : 0)
            text: bar.label
            textStyle: "caption"
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
        KitText {
            id: percent
            anchors.right: parent.right
            visible: bar.determinate
            text: Math.max(1, Math.min(100, Math.floor(bar.fraction * 100))) + " %"
            textStyle: "caption"
            bold: true
            color: Theme.accent
        }
    }

    Item {
        y: labelRow.height + 5
        width: parent.width
        height: bar.barHeight
        clip: true
        Squircle {
            anchors.fill: parent
            capsule: true
            color: Theme.neutralTint
        }
        Squircle {
            visible: bar.determinate
            width: Math.max(height, parent.width * Math.min(1, bar.fraction))
            height: parent.height
            capsule: true
            color: Theme.accentSolid
        }
        Squircle {
            id: runner
            visible: !bar.determinate
            width: parent.width * 0.3
            height: parent.height
            capsule: true
            color: Theme.accentSolid
            NumberAnimation on x {
                running: runner.visible && !KitEnvironment.reduceMotion
                loops: Animation.Infinite
                from: -runner.width
                to: bar.width
                duration: 1200
            }
        }
    }
}
