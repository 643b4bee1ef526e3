import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The page scroller of the screens: vertical, content at full width and at
// least as tall as the visible area, whose empty space drags the window.
// A control inside it that takes the focus (Tab, the arrows) is scrolled
// into sight with a little room around it, its focus ring included.
Flickable {
    id: view

    default property alias content: page.data
    readonly property real viewportHeight: height
    // Room kept around the focused control.
    property real focusMargin: 16
    // Told right before the view moves to the focused control, so that a
    // caller's own scroll motion can stop and not take it back.
    signal revealingFocus()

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

    // Brings `item` into sight when it lies inside this view and not inside
    // a scroller nested in it that scrolls (that one follows its own).
    function reveal(item) {
        let inner = false
        let inPage = item
        while (inPage && inPage !== page) {
            if (inPage !== item && inPage instanceof Flickable && inPage.contentHeight > inPage.height + 0.5)
                inner = true
            inPage = inPage.parent
        }
        if (!inPage || inner)
            return
        const top = item.mapToItem(view.contentItem, 0, 0).y - focusMargin
        const bottom = top + item.height + 2 * focusMargin
        let y = view.contentY
        if (bottom - top > view.height || top < y)
            y = top
        else if (bottom > y + view.height)
            y = bottom - view.height
        y = Math.max(0, Math.min(y, view.contentHeight - view.height))
        if (Math.abs(y - view.contentY) > 0.5) {
            view.revealingFocus()
            view.contentY = y
        }
    }

    Connections {
        target: view.Window.window
        enabled: view.visible
        function onActiveFocusItemChanged() {
            const item = view.Window.window ? view.Window.window.activeFocusItem : null
            if (item)
                view.reveal(item)
        }
    }
}
