import QtQuick
import Quorvel.Kit

// An indeterminate circular progress indicator: twelve spokes whose
// brightness runs round.
Item {
    id: spinner

    property color color: Theme.secondaryText
    property bool running: visible
    property real phase: 0

    implicitWidth: 32
    implicitHeight: 32

    NumberAnimation on phase {
        running: spinner.running
        from: 0
        to: 12
        duration: 1000
        loops: Animation.Infinite
    }

    Repeater {
        model: 12
        Rectangle {
            required property int index
            readonly property real step: ((index - Math.floor(spinner.phase)) % 12 + 12) % 12
            x: spinner.width / 2 - width / 2
            y: 0
            width: spinner.width * 0.09
            height: spinner.height * 0.28
            radius: width / 2
            // Turned spokes need smoothed edges, or they show stairs.
            antialiasing: true
            color: spinner.color
            opacity: 0.2 + 0.8 * Math.pow((12 - step) / 12, 2)
            transform: Rotation {
                origin.x: width / 2
                origin.y: spinner.height / 2
                angle: index * 30
            }
        }
    }
}
