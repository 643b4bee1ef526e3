import QtQuick

// Makes a transient message go away by itself: placed inside the message, it
// emits dismiss() once `delay` ms after it became active, unless the pointer
// rests on the message; leaving it starts the full delay again, turning
// `active` off cancels the wait. The owner fades the message out (0.4 s).
Item {
    id: auto

    property bool active: false
    property int delay: 4000
    readonly property bool hovered: hover.hovered
    // A dismissal is pending (the full delay runs from its start).
    readonly property bool waiting: timer.running

    signal dismiss()

    anchors.fill: parent

    HoverHandler { id: hover }

    Timer {
        id: timer
        interval: auto.delay
        running: auto.active && !auto.hovered
        repeat: false
        onTriggered: auto.dismiss()
    }
}
