import QtQuick
import Quorvel.Screens

// Holds a motion for whole cycles: `running` stays on from the first wish for
// motion to the end of the cycle in which the wish ended. The content binds
// its animation to `running`.
Item {
    id: held
    property bool isActive: false
    property alias cycle: runner.cycle
    readonly property alias running: runner.running

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height

    CycleRunner { id: runner }
    onIsActiveChanged: runner.set(isActive)
    Component.onCompleted: runner.set(isActive)
    Component.onDestruction: runner.stop()
}
