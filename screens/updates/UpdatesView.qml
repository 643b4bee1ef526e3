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
            Keys.onPressed: event => keys.pressed(head, -1, event)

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
            Keys.onPressed: event => keys.pressed(entry, entry.index, event)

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

    // Pages, ends and arrows.
    UpdatesListKeys {
        id: keys
        view: list
        focusMargin: screen.focusMargin
    }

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
        const found = keys.allStops(root)
        return found.length === 0 ? null : forward ? found[0] : found[found.length - 1]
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
