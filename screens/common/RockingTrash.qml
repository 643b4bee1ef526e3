import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// A trash can that rocks and lifts its lid once per cycle while motion is
// wanted, and comes to rest in its normal pose.
Item {
    id: trash
    property string symbol: "trash"
    property bool isActive: false
    property real size: 17
    property color color: Theme.ink
    // The upper share of the symbol that moves as the lid.
    readonly property real lidShare: 0.3

    // The pose.
    property real tilt: 0
    property real lidLift: 0
    property real lidTilt: 0

    implicitWidth: whole.implicitWidth
    implicitHeight: whole.implicitHeight

    CycleRunner {
        id: runner
        cycle: 1.43
        onRunningChanged: {
            if (!running) {
                trash.tilt = 0
                trash.lidLift = 0
                trash.lidTilt = 0
            }
        }
    }
    onIsActiveChanged: runner.set(isActive)
    Component.onCompleted: runner.set(isActive)
    Component.onDestruction: runner.stop()

    SymbolIcon {
        // Drawn twice below, as can and lid.
        id: whole
        width: trash.width
        height: trash.height
        name: trash.symbol
        size: trash.size
        color: trash.color
    }

    Item {
        id: stack
        anchors.fill: parent
        transform: Rotation { origin.x: stack.width / 2; origin.y: stack.height; angle: trash.tilt }

        ShaderEffectSource {
            // The can: the lower part.
            sourceItem: whole
            hideSource: true
            y: stack.height * trash.lidShare
            width: stack.width
            height: stack.height - y
            sourceRect: Qt.rect(0, y, width, height)
        }
        ShaderEffectSource {
            id: lid
            sourceItem: whole
            hideSource: true
            y: -trash.lidLift
            width: stack.width
            height: stack.height * trash.lidShare
            sourceRect: Qt.rect(0, 0, width, height)
            transform: Rotation { origin.x: 0; origin.y: lid.height / 2; angle: trash.lidTilt }
        }
    }

    // Springs with a little overshoot where they are underdamped; every track
    // lasts exactly one cycle.
    component Spring: NumberAnimation {
        target: trash
        easing.type: Easing.OutBack
        easing.overshoot: 0.8
    }
    component Settle: NumberAnimation {
        target: trash
        easing.type: Easing.OutCubic
    }
    ParallelAnimation {
        running: runner.running
        loops: Animation.Infinite
        SequentialAnimation {
            Spring { property: "tilt"; to: -13; duration: 140 }
            Settle { property: "tilt"; to: 8; duration: 180 }
            Settle { property: "tilt"; to: -5; duration: 180 }
            Settle { property: "tilt"; to: 3; duration: 160 }
            Settle { property: "tilt"; to: 0; duration: 220 }
            PauseAnimation { duration: 550 }
        }
        SequentialAnimation {
            Spring { property: "lidLift"; to: 1.1; duration: 140; easing.overshoot: 1.6 }
            Spring { property: "lidLift"; to: 0; duration: 300 }
            PauseAnimation { duration: 990 }
        }
        SequentialAnimation {
            Spring { property: "lidTilt"; to: -4.5; duration: 140; easing.overshoot: 1.6 }
            Settle { property: "lidTilt"; to: 2; duration: 200 }
            Settle { property: "lidTilt"; to: 0; duration: 240 }
            PauseAnimation { duration: 850 }
        }
    }
}
