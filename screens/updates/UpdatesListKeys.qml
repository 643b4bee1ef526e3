import QtQuick

// The updates list by keyboard beyond Tab. Keys the focused control leaves
// come here: Page Up and Down scroll a page and put the focus on the
// control in sight nearest to where it stood, Home and End (with Ctrl too)
// go to the ends, Up and Down to the nearest control of the row above or
// below, Left and Right to the neighbour in the row; Return presses the
// focused button. The view brings the focused control into sight.
QtObject {
    required property ListView view
    // Room kept around a control for its focus ring.
    property real focusMargin: 16

    // Every Tab stop below `root`, in the order of its items.
    function allStops(root) {
        const found = []
        const walk = item => {
            if (!item.visible || !item.enabled)
                return
            if (item.activeFocusOnTab && item !== root)
                found.push(item)
            const children = item.children
            for (let i = 0; i < children.length; ++i)
                walk(children[i])
        }
        walk(root)
        return found
    }

    function centreOf(item) {
        return item.mapToItem(view.contentItem, item.width / 2, item.height / 2)
    }

    // Of `stops`, the row nearest to `y` (the first above or below it when
    // `towards` is −1 or 1, the top or bottom one for −2 and 2), and in it
    // the control nearest to `x`.
    function nearest(stops, x, y, towards) {
        let best = null
        let bestRow = 0
        for (const s of stops) {
            const c = centreOf(s)
            if ((towards === 1 && c.y <= y + 4) || (towards === -1 && c.y >= y - 4))
                continue
            const row = towards === 2 ? -c.y : towards === -2 ? c.y : towards === 0 ? Math.abs(c.y - y)
                      : towards === 1 ? c.y - y : y - c.y
            if (!best || row < bestRow - 4 || (Math.abs(row - bestRow) <= 4 && Math.abs(c.x - x) < Math.abs(centreOf(best).x - x))) {
                best = s
                bestRow = row
            }
        }
        return best
    }

    // The controls wholly in sight, with the room their focus ring needs.
    function stopsInSight() {
        const out = []
        const top = view.contentY + focusMargin
        const bottom = view.contentY + view.height - focusMargin
        const holders = view.contentItem.children
        for (let i = 0; i < holders.length; ++i) {
            const h = holders[i]
            if (!h.visible || h.y > bottom || h.y + h.height < top)
                continue
            for (const s of allStops(h)) {
                const p = s.mapToItem(view.contentItem, 0, 0)
                if (p.y >= top && p.y + s.height <= bottom)
                    out.push(s)
            }
        }
        return out
    }

    function listBottom() {
        return Math.max(view.originY, view.originY + view.contentHeight - view.height)
    }

    // The rows in sight made and placed; a place past an end that the
    // estimate of rows not yet made gave is taken back to that end.
    function settle() {
        view.forceLayout()
        if (view.contentY > listBottom() + 0.5)
            view.positionViewAtEnd()
        else if (view.contentY < view.originY - 0.5)
            view.positionViewAtBeginning()
        view.forceLayout()
    }

    function entryAt(i) {
        let item = view.itemAtIndex(i)
        if (!item) {
            view.positionViewAtIndex(i, ListView.Contain)
            item = view.itemAtIndex(i)
        }
        return item
    }

    function pressed(from, index, event) {
        const focused = from.Window.activeFocusItem
        const mods = event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
        const key = event.key
        const isEnd = key === Qt.Key_Home || key === Qt.Key_End
        if (!focused || (mods !== 0 && !(isEnd && mods === Qt.ControlModifier))) {
            event.accepted = false
            return
        }
        const at = centreOf(focused)
        const was = view.contentY
        let next = null
        switch (key) {
        case Qt.Key_PageDown:
        case Qt.Key_PageUp: {
            const down = key === Qt.Key_PageDown
            // A page less a little, so that the line at the edge stays in sight.
            const step = Math.max(view.height / 2, view.height - 48)
            view.contentY = Math.max(view.originY, Math.min(listBottom(), was + (down ? step : -step)))
            settle()
            const stops = stopsInSight()
            // At the end already: the last control (or the first).
            next = Math.abs(view.contentY - was) < 0.5 ? nearest(stops, at.x, 0, down ? 2 : -2)
                                                        : nearest(stops, at.x, view.contentY + at.y - was, 0)
            break
        }
        case Qt.Key_Home:
        case Qt.Key_End: {
            const down = key === Qt.Key_End
            if (down)
                view.positionViewAtEnd()
            else
                view.positionViewAtBeginning()
            settle()
            next = nearest(stopsInSight(), at.x, 0, down ? 2 : -2)
            break
        }
        case Qt.Key_Down:
        case Qt.Key_Up: {
            const down = key === Qt.Key_Down
            next = nearest(allStops(from), at.x, at.y, down ? 1 : -1)
            for (let i = index + (down ? 1 : -1); !next && i >= 0 && i < view.count; i += down ? 1 : -1) {
                const item = entryAt(i)
                if (item)
                    next = nearest(allStops(item), at.x, 0, down ? -2 : 2)
            }
            if (!next && !down && index >= 0 && view.headerItem)
                next = nearest(allStops(view.headerItem), at.x, 0, 2)
            break
        }
        case Qt.Key_Left:
        case Qt.Key_Right: {
            const right = key === Qt.Key_Right
            let gap = 0
            for (const s of allStops(from)) {
                const c = centreOf(s)
                const d = right ? c.x - at.x : at.x - c.x
                if (s !== focused && Math.abs(c.y - at.y) < focused.height / 2 && d > 0 && (!next || d < gap)) {
                    next = s
                    gap = d
                }
            }
            break
        }
        case Qt.Key_Return:
        case Qt.Key_Enter:
            // Return presses the focused button as Space does, as it opens
            // a group; the buttons of this Qt take Space alone.
            if (typeof focused.clicked === "function" && focused.enabled) {
                focused.clicked()
                event.accepted = true
            } else {
                event.accepted = false
            }
            return
        default:
            event.accepted = false
            return
        }
        if (next && next !== focused)
            next.forceActiveFocus(Qt.OtherFocusReason)
        event.accepted = true
    }
}
