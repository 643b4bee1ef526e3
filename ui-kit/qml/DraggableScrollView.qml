import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The page scroller of the screens: vertical, content at full width and at
// least as tall as the visible area, whose empty space drags the window.
Flickable {
    id: view

    default property alias content: page.data
    readonly property real viewportHeight: height

    clip: true
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: Math.max(page.implicitHeight, height)

    Item {
        width: view.width
        height: view.contentHeight
        WindowDragArea {}
    }

    // The caller's content; give it `width: parent.width`.
    Item {
        id: page
        width: view.width
        implicitHeight: childrenRect.y + childrenRect.height
        height: view.contentHeight
    }

    T.ScrollBar.vertical: PageScrollBar {}
}
