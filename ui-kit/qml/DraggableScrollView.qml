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

    T.ScrollBar.vertical: T.ScrollBar {
        id: bar
        policy: view.contentHeight > view.height ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
        padding: 2
        minimumSize: 0.08
        interactive: true
        hoverEnabled: true
        implicitWidth: hovered || pressed ? 11 : 9

        contentItem: Rectangle {
            implicitWidth: 6
            radius: width / 2
            color: Theme.secondaryText
            opacity: bar.pressed ? 0.7 : bar.hovered ? 0.55 : bar.active ? 0.4 : 0
            Behavior on opacity { NumberAnimation { duration: 250 } }
        }
    }
}
