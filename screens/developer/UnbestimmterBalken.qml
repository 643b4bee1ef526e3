import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Developer

// The bar of a run without a known fraction: one segment that runs from the
// leading edge past the trailing edge and starts again, or stands still in
// the middle with reduced motion.
Item {
    id: balken

    property bool reduceMotion: false
    // 0…1 over one pass; starts at 0 every time the bar comes on screen.
    property real phase: 0
    readonly property rect segment: DevCardGeometry.visibleSegment(width, phase, reduceMotion)

    Accessible.ignored: true

    Rectangle {
        objectName: "segment"
        x: balken.segment.x
        width: balken.segment.width
        height: balken.height
        radius: height / 2
        color: Theme.devAccent
        visible: width > 0
    }

    NumberAnimation on phase {
        id: motion
        running: balken.visible && !balken.reduceMotion
        from: 0
        to: 1
        duration: DevCardGeometry.segmentCycleMs
        loops: Animation.Infinite
    }
    onVisibleChanged: if (visible) phase = 0
}
