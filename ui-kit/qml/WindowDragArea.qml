import QtQuick

// Lies behind a view: where nothing in front takes the press, pressing and
// dragging moves the window.
Item {
    anchors.fill: parent
    z: -1

    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            const w = parent.Window.window
            if (active && w)
                w.startSystemMove()
        }
    }
}
