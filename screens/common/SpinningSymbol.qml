import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// A symbol that turns once per cycle while motion is wanted and always comes
// to rest upright.
Item {
    id: spin
    property string name
    property bool isActive: false
    property real seconds: 1.6
    property real size: 17
    property string weight: "regular"
    property color color: Theme.ink

    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight

    CycleRunner {
        id: runner
        cycle: spin.seconds
        // A new running flag starts the turn afresh from 0°.
        onRunningChanged: icon.rotation = 0
    }
    onIsActiveChanged: runner.set(isActive)
    Component.onCompleted: runner.set(isActive)
    Component.onDestruction: runner.stop()

    SymbolIcon {
        id: icon
        objectName: "icon"
        anchors.centerIn: parent
        name: spin.name
        size: spin.size
        weight: spin.weight
        color: spin.color
        RotationAnimation on rotation {
            running: runner.running
            from: 0
            to: 360
            duration: spin.seconds * 1000
            loops: Animation.Infinite
            direction: RotationAnimation.Clockwise
        }
    }
}
