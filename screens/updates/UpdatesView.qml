import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The "Updates" screen: the summary header, the Accessibility hint, the
// notice, then each section while it has rows. The sections are one flat
// list of the view model (headings, rows, footers), so that only what is in
// sight is made and drawn, whatever the number of apps. Every text and row
// comes from the view model; the install confirmations share the screen's
// one dialog.
Rectangle {
    id: screen
    objectName: "updatesView"

    property UpdatesViewModel model: UpdatesViewModel {}
    readonly property bool compact: KitEnvironment.compact
    readonly property var appLayoutModel: typeof appLayout === "undefined" ? null : appLayout
    readonly property real buttonWidth: UpdateGrid.buttonWidth
    readonly property real pad: compact ? 14 : 20
    readonly property real sectionGap: compact ? 12 : 18
    // The height that shows every section without scrolling.
    readonly property real contentNeed: list.contentHeight
    // Room kept around the focused control when it is brought into sight.
    readonly property real focusMargin: 16

    color: Theme.paper
    implicitWidth: 980
    implicitHeight: 720

    Component.onCompleted: model.appear(appLayoutModel, UpdateGrid.totalWidth, compact)

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                screen.model.becameActive()
        }
    }

    ReportsDetailArea {
        anchors.fill: parent
        layout: screen.appLayoutModel
    }

    ListView {
        id: list
        objectName: "updatesScroller"
        anchors.fill: parent
        clip: true
        model: screen.model.list
        // A few rows made ahead and behind, so that scrolling and Tab find
        // the next rows ready; every item made moves with each scrolled frame.
        cacheBuffer: 160
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1
        reuseItems: false

        T.ScrollBar.vertical: PageScrollBar {}

        // Empty parts of the page drag the window.
        Item {
            z: -1
            y: list.originY
            width: list.width
            height: Math.max(list.contentHeight, list.height)
            WindowDragArea {}
        }

        header: Column {
            id: head
            objectName: "updatesHead"
            x: screen.pad
            width: list.width - 2 * screen.pad
            topPadding: screen.pad
            spacing: screen.sectionGap
            Keys.onTabPressed: event => screen.tabFrom(head, -1, event, true)
            Keys.onBacktabPressed: event => screen.tabFrom(head, -1, event, false)
            Keys.onPressed: event => screen.keyFrom(head, -1, event)

            UpdatesSummary {
                width: parent.width
                model: screen.model
                buttonWidth: screen.buttonWidth
            }

            HintBox {
                objectName: "accessibilityHint"
                visible: screen.model.showsAccessibilityHint && screen.model.accessibilityUnavailable.length === 0
                width: parent.width
                tone: "hint"
                text: qsTr("Damit Quorvel in einer App direkt „Nach Updates suchen“ öffnen kann, braucht es die Berechtigung „Bedienungshilfen“. Ohne sie wird die App nur geöffnet.")
                SecondaryButton {
                    objectName: "grantButton"
                    size: "compact"
                    fixedWidth: screen.buttonWidth
                    text: qsTr("Freigeben")
                    onClicked: screen.model.requestAccessibility()
                }
            }
            // Where the permission does not exist, the hint says what
            // happens instead and offers nothing to grant.
            HintBox {
                objectName: "accessibilityHint"
                visible: screen.model.showsAccessibilityHint && screen.model.accessibilityUnavailable.length > 0
                width: parent.width
                tone: "hint"
                text: screen.model.accessibilityUnavailable
            }

            UpdatesNotice {
                width: parent.width
                model: screen.model
            }
        }

        footer: Item {
            width: list.width
            height: screen.pad
        }

        delegate: Item {
            id: entry

            required property var model
            required property int index
            readonly property string kind: model.entry
            readonly property bool isUpdatesEntry: true
            readonly property real gapAbove: model.gap === "section" ? screen.sectionGap : model.gap === "inner" ? 8 : 0

            width: list.width
            height: gapAbove + (loader.item ? loader.item.height : 0)

            // The one place an entry listens for the pointer: its rows'
            // buttons and tooltips answer it only while it is over them.
            HoverHandler { id: pointerOver }

            Keys.onTabPressed: event => screen.tabFrom(entry, entry.index, event, true)
            Keys.onBacktabPressed: event => screen.tabFrom(entry, entry.index, event, false)
            Keys.onPressed: event => screen.keyFrom(entry, entry.index, event)

            Loader {
                id: loader
                x: screen.pad
                y: entry.gapAbove
                width: entry.width - 2 * screen.pad
                sourceComponent: entry.kind === "row"
                                 ? (entry.model.rowKind === "available" ? availableRow
                                    : entry.model.rowKind === "recent" ? recentRow : compactRow)
                                 : entry.kind === "cardTitle" ? cardTitle
                                 : entry.kind === "availableHeader" ? availableHeader
                                 : entry.kind === "groupHeader" ? groupHeader
                                 : entry.kind === "footer" ? cardFooter : null
            }

            Component {
                id: availableRow
                UpdatesCardPiece {
                    objectName: entry.model.card
                    height: implicitHeight
                    first: entry.model.first
                    last: entry.model.last
                    row: slot
                    AvailableRowSlot {
                        id: slot
                        width: parent.width
                        rowId: entry.model.id
                        columns: entry.model.columns
                        hot: pointerOver.hovered
                        view: screen.model
                    }
                }
            }
            Component {
                id: compactRow
                UpdatesCardPiece {
                    objectName: entry.model.card
                    height: implicitHeight
                    first: entry.model.first
                    last: entry.model.last
                    row: slot
                    CompactRowSlot {
                        id: slot
                        width: parent.width
                        rowId: entry.model.id
                        columns: entry.model.columns
                        section: entry.model.section
                        tooltip: entry.model.tooltip
                        middleKind: entry.model.middleKind
                        middleTitle: entry.model.middleTitle
                        middleTooltip: entry.model.middleTooltip
                        trailingKind: entry.model.trailingKind
                        trailingTitle: entry.model.trailingTitle
                        trailingTooltip: entry.model.trailingTooltip
                        trailingProminent: entry.model.trailingProminent
                        hot: pointerOver.hovered
                        view: screen.model
                    }
                }
            }
            Component {
                id: recentRow
                UpdatesCardPiece {
                    objectName: entry.model.card
                    height: implicitHeight
                    first: entry.model.first
                    last: entry.model.last
                    row: slot
                    RecentRowSlot {
                        id: slot
                        width: parent.width
                        rowId: entry.model.id
                        appPath: entry.model.appPath
                        columns: entry.model.columns
                        view: screen.model
                    }
                }
            }
            // A card's heading: its title and what stands at its end (the
            // recent card's "Alle erledigt", a kind card's explanation).
            Component {
                id: cardTitle
                Item {
                    id: heading
                    objectName: entry.model.card
                    readonly property string title: entry.model.section === "skipped" ? qsTr("Übersprungen") : entry.model.title
                    height: titleRow.implicitHeight
                    RowLayout {
                        id: titleRow
                        x: 4
                        width: parent.width - 8
                        spacing: 8
                        SectionHeader {
                            text: heading.title
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                        }
                        SecondaryButton {
                            objectName: "allDoneButton"
                            visible: entry.model.section === "recent"
                            Layout.alignment: Qt.AlignVCenter
                            size: "compact"
                            text: qsTr("Alle erledigt")
                            Tooltip.text: qsTr("Alle Updates als erledigt markieren – die Einträge und die gesicherten Vorversionen verschwinden")
                            onClicked: screen.model.dismissAllRecent()
                        }
                        // The explanation takes the room the title leaves (the
                        // heading's padding and spacing are 4 + 4 and 8, and the
                        // layout rounds the title up) and goes onto a second
                        // line where one is not enough.
                        KitText {
                            objectName: "kindExplanation"
                            visible: text.length > 0
                            Layout.alignment: Qt.AlignVCenter
                            Layout.preferredWidth: Math.min(implicitWidth, Math.max(0, heading.width - 17 - Math.ceil(titleMeasure.implicitWidth)))
                            text: entry.model.text || ""
                            textStyle: "caption"
                            color: Theme.secondaryText
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignRight
                            SectionHeader {
                                id: titleMeasure
                                visible: false
                                text: heading.title
                            }
                        }
                    }
                }
            }
            Component {
                id: availableHeader
                UpdatesAvailable {
                    height: implicitHeight
                    model: screen.model
                }
            }
            Component {
                id: groupHeader
                Item {
                    objectName: entry.model.card
                    height: header.implicitHeight
                    UpdatesGroup {
                        id: header
                        view: screen.model
                        group: entry.model.group
                        title: screen.groupTitle(entry.model.group)
                        count: entry.model.count
                        isOpen: entry.model.isOpen
                    }
                }
            }
            Component {
                id: cardFooter
                Item {
                    objectName: entry.model.card + "Footer"
                    readonly property string footer: footerText.text
                    height: footerText.implicitHeight
                    SectionText {
                        id: footerText
                        x: 4
                        width: parent.width - 8
                        text: screen.footerText(entry.model.section)
                    }
                }
            }
        }
    }

    function groupTitle(group) {
        switch (group) {
        case "managed": return qsTr("Aktualisieren sich selbst")
        case "unconfirmed": return qsTr("Öffentlich genannt – für diesen Mac nicht bestätigt")
        case "upToDate": return qsTr("Aktuell")
        case "unknown": return qsTr("Nicht prüfbar")
        }
        return ""
    }

    function footerText(section) {
        switch (section) {
        case "skipped": return qsTr("Diese Versionen werden nicht mehr gemeldet. Eine neuere Version erscheint wieder oben.")
        case "managed": return screen.model.managedFooter
        case "unconfirmed": return screen.model.unconfirmedFooter
        case "unknown": return screen.model.unknownFooter
        }
        return ""
    }

    // ---- keyboard: Tab in list order, the focused control in sight ----------

    function inside(item, root) {
        for (let i = item; i; i = i.parent)
            if (i === root)
                return true
        return false
    }

    function shownAll(item, root) {
        for (let i = item; i && i !== root; i = i.parent)
            if (!i.visible || !i.enabled)
                return false
        return true
    }

    // The first (or last) Tab stop below `root`, in the order of its items.
    function tabStop(root, forward) {
        const found = allStops(root)
        return found.length === 0 ? null : forward ? found[0] : found[found.length - 1]
    }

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

    // The entries are made in the order they come into sight, not in list
    // order, so Tab and Shift-Tab go from entry to entry by the list's
    // index: inside an entry the items' own order holds.
    function tabFrom(from, index, event, forward) {
        const focused = from.Window.activeFocusItem
        if (!focused) {
            event.accepted = false
            return
        }
        const next = focused.nextItemInFocusChain(forward)
        if (next && next !== focused && inside(next, from) && shownAll(next, from)) {
            event.accepted = false
            return
        }
        const step = forward ? 1 : -1
        for (let i = index + step; i >= 0 && i < list.count; i += step) {
            let item = list.itemAtIndex(i)
            if (!item) {
                list.positionViewAtIndex(i, ListView.Contain)
                item = list.itemAtIndex(i)
            }
            const stop = item ? tabStop(item, forward) : null
            if (stop) {
                stop.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                event.accepted = true
                return
            }
        }
        if (!forward && index >= 0 && list.headerItem) {
            const stop = tabStop(list.headerItem, false)
            if (stop) {
                stop.forceActiveFocus(Qt.BacktabFocusReason)
                event.accepted = true
                return
            }
        }
        // Out of the list: the next Tab stop of the window outside it.
        let n = focused
        for (let guard = 0; guard < 2000; ++guard) {
            n = n.nextItemInFocusChain(forward)
            if (!n || n === focused || !inside(n, list))
                break
        }
        if (n && n !== focused) {
            n.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    // ---- keyboard: pages, ends and arrows, the focus going along ----------
    // Keys the focused control leaves come here: Page Up and Down scroll a
    // page and put the focus on the control in sight nearest to where it
    // stood, Home and End (with Ctrl too) go to the ends, Up and Down to the
    // nearest control of the row above or below, Left and Right to the
    // neighbour in the row; Return presses the focused button.

    function centreOf(item) {
        return item.mapToItem(list.contentItem, item.width / 2, item.height / 2)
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
        const top = list.contentY + focusMargin
        const bottom = list.contentY + list.height - focusMargin
        const holders = list.contentItem.children
        for (let i = 0; i < holders.length; ++i) {
            const h = holders[i]
            if (!h.visible || h.y > bottom || h.y + h.height < top)
                continue
            for (const s of allStops(h)) {
                const p = s.mapToItem(list.contentItem, 0, 0)
                if (p.y >= top && p.y + s.height <= bottom)
                    out.push(s)
            }
        }
        return out
    }

    function listBottom() {
        return Math.max(list.originY, list.originY + list.contentHeight - list.height)
    }

    // The rows in sight made and placed; a place past an end that the
    // estimate of rows not yet made gave is taken back to that end.
    function settle() {
        list.forceLayout()
        if (list.contentY > listBottom() + 0.5)
            list.positionViewAtEnd()
        else if (list.contentY < list.originY - 0.5)
            list.positionViewAtBeginning()
        list.forceLayout()
    }

    function entryAt(i) {
        let item = list.itemAtIndex(i)
        if (!item) {
            list.positionViewAtIndex(i, ListView.Contain)
            item = list.itemAtIndex(i)
        }
        return item
    }

    function keyFrom(from, index, event) {
        const focused = from.Window.activeFocusItem
        const mods = event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
        const key = event.key
        const isEnd = key === Qt.Key_Home || key === Qt.Key_End
        if (!focused || (mods !== 0 && !(isEnd && mods === Qt.ControlModifier))) {
            event.accepted = false
            return
        }
        const at = centreOf(focused)
        const was = list.contentY
        let next = null
        switch (key) {
        case Qt.Key_PageDown:
        case Qt.Key_PageUp: {
            const down = key === Qt.Key_PageDown
            // A page less a little, so that the line at the edge stays in sight.
            const step = Math.max(list.height / 2, list.height - 48)
            list.contentY = Math.max(list.originY, Math.min(screen.listBottom(), was + (down ? step : -step)))
            screen.settle()
            const stops = stopsInSight()
            // At the end already: the last control (or the first).
            next = Math.abs(list.contentY - was) < 0.5 ? nearest(stops, at.x, 0, down ? 2 : -2)
                                                        : nearest(stops, at.x, list.contentY + at.y - was, 0)
            break
        }
        case Qt.Key_Home:
        case Qt.Key_End: {
            const down = key === Qt.Key_End
            if (down)
                list.positionViewAtEnd()
            else
                list.positionViewAtBeginning()
            screen.settle()
            next = nearest(stopsInSight(), at.x, 0, down ? 2 : -2)
            break
        }
        case Qt.Key_Down:
        case Qt.Key_Up: {
            const down = key === Qt.Key_Down
            next = nearest(allStops(from), at.x, at.y, down ? 1 : -1)
            for (let i = index + (down ? 1 : -1); !next && i >= 0 && i < list.count; i += down ? 1 : -1) {
                const item = entryAt(i)
                if (item)
                    next = nearest(allStops(item), at.x, 0, down ? -2 : 2)
            }
            if (!next && !down && index >= 0 && list.headerItem)
                next = nearest(allStops(list.headerItem), at.x, 0, 2)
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

    function entryOf(item) {
        for (let i = item; i; i = i.parent) {
            if (i.isUpdatesEntry === true)
                return i
            if (i === list)
                return null
        }
        return null
    }

    // The entry that held the focus, and the control's name, for when its
    // row goes (skipped, shown again, done).
    property string focusedKey: ""
    property int focusedIndex: -1
    property string focusedName: ""

    function reveal(item) {
        const e = entryOf(item)
        // An entry on its way out has no row left: nothing to keep.
        if (e && (!e.model || e.model.key === undefined))
            return
        if (e) {
            screen.focusedKey = e.model.key
            screen.focusedIndex = e.index
            screen.focusedName = item.objectName
            list.positionViewAtIndex(e.index, ListView.Contain)
        } else if (list.headerItem && inside(item, list.headerItem)) {
            screen.focusedKey = ""
            const top = item.mapToItem(list.contentItem, 0, 0).y - focusMargin
            const bottom = top + item.height + 2 * focusMargin
            let y = list.contentY
            if (bottom - top > list.height || top < y)
                y = top
            else if (bottom > y + list.height)
                y = bottom - list.height
            y = Math.max(list.originY, Math.min(y, list.originY + list.contentHeight - list.height))
            if (Math.abs(y - list.contentY) > 0.5)
                list.contentY = y
            return
        } else {
            return
        }
        // The focus ring and a little room around the control stay in sight too.
        const top = item.mapToItem(list.contentItem, 0, 0).y - focusMargin
        const bottom = top + item.height + 2 * focusMargin
        if (top < list.contentY)
            list.contentY = Math.max(list.originY, top)
        else if (bottom > list.contentY + list.height)
            list.contentY = Math.min(list.originY + list.contentHeight - list.height, bottom - list.height)
    }

    // Where the focused row went: the same control of the row that took its
    // place, else the next Tab stop of its section, else the section's head,
    // else the nearest Tab stop of the list.
    function refocus() {
        const key = screen.focusedKey
        if (key.length === 0)
            return
        const focused = screen.Window.activeFocusItem
        const holder = focused ? entryOf(focused) : null
        if (holder && holder.index >= 0 && holder.model && screen.model.list.indexOfKey(holder.model.key) >= 0)
            return
        if (focused && list.headerItem && inside(focused, list.headerItem))
            return
        // The focus went elsewhere on purpose (the sidebar, a dialog).
        if (focused && focused !== list && !inside(focused, list))
            return
        const still = screen.model.list.indexOfKey(key)
        const at = still >= 0 ? still : Math.min(screen.focusedIndex, list.count - 1)
        const section = at >= 0 ? screen.model.list.valueAt(at, "section") : ""
        const tryAt = i => {
            if (i < 0 || i >= list.count)
                return false
            let item = list.itemAtIndex(i)
            if (!item) {
                list.positionViewAtIndex(i, ListView.Contain)
                item = list.itemAtIndex(i)
            }
            if (!item)
                return false
            let stop = null
            if (screen.focusedName.length > 0) {
                const same = []
                const walk = it => {
                    if (!it.visible || !it.enabled)
                        return
                    if (it.activeFocusOnTab && it.objectName === screen.focusedName)
                        same.push(it)
                    for (let c = 0; c < it.children.length; ++c)
                        walk(it.children[c])
                }
                walk(item)
                stop = same.length > 0 ? same[0] : null
            }
            if (!stop)
                stop = tabStop(item, true)
            if (!stop)
                return false
            stop.forceActiveFocus(Qt.OtherFocusReason)
            return true
        }
        // The entry is still there: its control went (a row that starts an
        // install) or its item was made anew in sight; the same control or
        // the row's first. Scrolled out of the list's reach, the focus goes
        // with it, as in any list, and the view stays where it was put.
        if (still >= 0) {
            if (list.itemAtIndex(still))
                tryAt(still)
            return
        }
        const sameSection = i => screen.model.list.valueAt(i, "section") === section
        if (at >= 0 && sameSection(at) && screen.model.list.valueAt(at, "entry") === "row" && tryAt(at))
            return
        for (let i = at - 1; i >= 0 && sameSection(i); --i)
            if (screen.model.list.valueAt(i, "entry") !== "row" && tryAt(i))
                return
        for (let i = Math.max(0, at); i < list.count; ++i)
            if (tryAt(i))
                return
        for (let i = at - 1; i >= 0; --i)
            if (tryAt(i))
                return
        const stop = list.headerItem ? tabStop(list.headerItem, false) : null
        if (stop)
            stop.forceActiveFocus(Qt.OtherFocusReason)
    }

    Connections {
        target: screen.Window.window
        enabled: screen.visible
        function onActiveFocusItemChanged() {
            const item = screen.Window.window ? screen.Window.window.activeFocusItem : null
            if (item)
                screen.reveal(item)
            if (screen.focusedKey.length > 0)
                Qt.callLater(screen.refocus)
        }
    }
    Connections {
        target: screen.model.list
        function onCountChanged() {
            if (screen.focusedKey.length > 0)
                Qt.callLater(screen.refocus)
        }
    }

    ConfirmDialog {
        slot: screen.model.dialog
    }
}
